#pragma once
// Pulse tasks: small periodic jobs run by a worker thread. Each pulse does one
// step of work and says how many milliseconds may pass before the next one.
// A manager holds a list of tasks (it does not own them) and one worker thread
// that sleeps until the earliest task is due or something changes.
#include <atomic>
#include <climits>
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/al/win/ALCriticalSection.h"
#include "foundation/uu/UUList.h"
#include "platform/OSEvent.h"
#include "platform/OSThread.h"

class AFPulseTaskManager;
class WinAFPulseTaskThread;

// Due time and pulse result meaning "not until rescheduled".
inline constexpr int32_t kAFPulseNever = INT_MAX;

class AFPulseTask : public ALObject {
public:
    AFPulseTask() = default;
    virtual ~AFPulseTask() = default;
    AFPulseTask(const AFPulseTask&) = delete;
    AFPulseTask& operator=(const AFPulseTask&) = delete;

    // One step of work, on the worker thread without the manager's lock.
    // Returns the milliseconds until the next pulse: 0 for the next pass,
    // kAFPulseNever for none until Reschedule.
    virtual int32_t Pulse() = 0;

    // Asks for a pulse delay milliseconds from now (kAFPulseNever: none) and
    // wakes the manager's worker. Any thread may call it, also while the task
    // is being pulsed: the worker then keeps the earlier of the two times.
    void Reschedule(int32_t delay);

    // The ALGetTime value of the next pulse, kAFPulseNever when none.
    int32_t GetDue() const;
    // The manager the task is registered with, null when none.
    AFPulseTaskManager* GetManager() const { return manager_.load(std::memory_order_acquire); }

private:
    friend class AFPulseTaskManager;

    // Sets the due time and counts the change.
    void SetDue(int32_t due);
    // After a pulse: stores the pulse's due time unless a reschedule came in
    // meanwhile (the count moved since `before`), else the earlier of both.
    void StoreDueAfterPulse(uint64_t before, int32_t due);

    // The due time in the low 32 bits, a count of the changes made by
    // Reschedule and AddTask in the high 32 bits: one word, so that the worker
    // can tell whether a reschedule happened while the task was pulsed.
    std::atomic<uint64_t> schedule_{static_cast<uint32_t>(kAFPulseNever)};
    std::atomic<AFPulseTaskManager*> manager_{nullptr};
};

class AFPulseTaskManager : public ALObject {
public:
    AFPulseTaskManager();
    // Stops a running worker first; tasks still listed are unregistered (they
    // are not deleted).
    virtual ~AFPulseTaskManager();
    AFPulseTaskManager(const AFPulseTaskManager&) = delete;
    AFPulseTaskManager& operator=(const AFPulseTaskManager&) = delete;

    // Starts a worker thread; true when one runs afterwards (a second Start
    // keeps the running worker).
    bool Start();
    // Tells the worker to end and waits until it has (after the pulse and the
    // pass it is in). Nothing happens without a worker. Called by the worker
    // itself (from a pulse) it only tells it to end.
    void Stop();
    bool IsRunning() const { return thread_.load(std::memory_order_acquire) != nullptr; }

    // Registers a task, due at once, and wakes the worker. False (nothing
    // done) when the task is registered already.
    bool AddTask(AFPulseTask* task);
    // Unregisters a task. When it returns, the task is not being pulsed and
    // will not be pulsed again, so its owner may delete it: a task being
    // pulsed on another thread is waited for. From inside its own pulse the
    // task is unlisted at once (the worker does not touch it again). A task
    // that is not listed is left alone.
    void RemoveTask(AFPulseTask* task);
    // True while a RemoveTask waits for the worker to finish pulsing its task.
    bool HasPendingRemoval();
    // The earliest due time of the tasks (wrap-safe), kAFPulseNever when none.
    int32_t GetEarliestDueTime();

    // One pass of the worker: pulses each task that is due at the pass's
    // start. Called on the worker thread only.
    virtual void RunDueTasks();

private:
    friend class AFPulseTask;
    friend class WinAFPulseTaskThread;

    // Moves the worker's cursor to the next task; null at the end of a pass.
    AFPulseTask* NextTask();
    UUUntypedListNode* FindNode(const AFPulseTask* task) const;

    UUList<AFPulseTask*> tasks_;
    // Guarded by lock_: the worker's position (the list's end between passes),
    // the node a RemoveTask waits to unlink (end when none), how many removers
    // wait, and whether the task being pulsed was removed by its own pulse.
    UUUntypedListNode* cursor_;
    UUUntypedListNode* pendingRemoval_;
    int32_t removersWaiting_ = 0;
    bool currentRemoved_ = false;
    ALCriticalSection lock_;

    std::atomic<WinAFPulseTaskThread*> thread_{nullptr};
    std::atomic<bool> stop_{false};
    // Wakes the worker: tasks added, rescheduled or removed, or stop.
    OSEvent event_;
    // Wakes removers when the worker's cursor moves.
    OSEvent removalEvent_;
    // The thread running a pass, 0 between passes.
    std::atomic<OSThreadId> passThread_{0};
};
