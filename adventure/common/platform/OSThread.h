#pragma once
// Threads of the platform layer.
//
// Every thread the layer knows has an id (OSThreadId, never 0, never reused in
// the life of the process) and a message queue (OSMessageQueue.h). A thread
// made by OSThread gets both before it runs; any other thread (the main thread,
// a thread of a test) gets them the first time it asks for its id or uses its
// queue. The queue goes away when the thread ends.
#include <cstdint>
#include <memory>

using OSThreadId = uint32_t;

// The calling thread's id.
OSThreadId OSGetCurrentThreadId();

// Gives up the rest of the calling thread's time slice.
void OSYieldThread();

struct OSThreadState;

// One OS thread, made suspended and resumed once.
class OSThread {
public:
    using Entry = void (*)(void* argument);

    OSThread() = default;
    // A thread that was never resumed ends without calling its entry. A thread
    // that runs goes on running on its own (nothing of this object is left
    // for it to touch); join it first to wait for it.
    ~OSThread();
    OSThread(const OSThread&) = delete;
    OSThread& operator=(const OSThread&) = delete;

    // Makes the thread, suspended: it calls entry(argument) once resumed. Its
    // id and its message queue exist when Create returns, so messages may be
    // posted to it at once. False when the system refuses a thread or when
    // this object already has one.
    bool Create(Entry entry, void* argument);
    // Lets the thread run; false when there is none or it was resumed before.
    bool Resume();
    // Waits until the thread has ended, serving messages sent to the calling
    // thread meanwhile (so the joined thread may send to the joiner). Returns
    // at once when it has ended already. A calling thread that is ending (its
    // queue has closed) only waits. False without waiting when there is
    // no thread, it was never resumed, or it is the calling thread.
    bool Join();

    bool IsCreated() const { return state_ != nullptr; }
    bool IsResumed() const;
    bool HasEnded() const;
    // 0 when there is no thread.
    OSThreadId GetId() const;

private:
    std::shared_ptr<OSThreadState> state_;
};
