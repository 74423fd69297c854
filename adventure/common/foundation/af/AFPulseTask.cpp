#include "foundation/af/AFPulseTask.h"

#include "foundation/af/win/WinAFPulseTaskThread.h"
#include "foundation/al/ALTime.h"
#include "foundation/uu/UUDelete.h"

namespace {

using TaskNode = UUListNode<AFPulseTask*>;

int32_t DueOf(uint64_t schedule)
{
    return static_cast<int32_t>(static_cast<uint32_t>(schedule));
}

uint32_t CountOf(uint64_t schedule)
{
    return static_cast<uint32_t>(schedule >> 32);
}

uint64_t Pack(int32_t due, uint32_t count)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(due)) | (static_cast<uint64_t>(count) << 32);
}

// The due time delay milliseconds after now. A real time that happens to equal
// the "never" value (after 24.8 days of uptime) comes 1 ms early instead.
int32_t DueAfter(int32_t now, int32_t delay)
{
    if (delay == kAFPulseNever)
        return kAFPulseNever;
    if (delay < 0)
        delay = 0;
    const int32_t due = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(delay));
    return due == kAFPulseNever ? kAFPulseNever - 1 : due;
}

// The earlier of two due times; "never" is later than any time.
int32_t EarlierDue(int32_t a, int32_t b)
{
    if (a == kAFPulseNever)
        return b;
    if (b == kAFPulseNever)
        return a;
    return ALTimeBefore(b, a) ? b : a;
}

} // namespace

// --- AFPulseTask ---

void AFPulseTask::Reschedule(int32_t delay)
{
    SetDue(DueAfter(ALGetTime(), delay));
    if (AFPulseTaskManager* manager = GetManager())
        manager->event_.Set();
}

int32_t AFPulseTask::GetDue() const
{
    return DueOf(schedule_.load(std::memory_order_acquire));
}

void AFPulseTask::SetDue(int32_t due)
{
    uint64_t current = schedule_.load(std::memory_order_acquire);
    while (!schedule_.compare_exchange_weak(current, Pack(due, CountOf(current) + 1), std::memory_order_acq_rel)) {
    }
}

void AFPulseTask::StoreDueAfterPulse(uint64_t before, int32_t due)
{
    uint64_t current = before;
    if (schedule_.compare_exchange_strong(current, Pack(due, CountOf(before)), std::memory_order_acq_rel))
        return;
    // Rescheduled while pulsed: keep the earlier time, so neither request is
    // lost.
    for (;;) {
        const int32_t kept = EarlierDue(DueOf(current), due);
        if (kept == DueOf(current))
            return;
        if (schedule_.compare_exchange_weak(current, Pack(kept, CountOf(current)), std::memory_order_acq_rel))
            return;
    }
}

// --- AFPulseTaskManager ---

AFPulseTaskManager::AFPulseTaskManager() : cursor_(tasks_.EndNode()), pendingRemoval_(tasks_.EndNode()) {}

AFPulseTaskManager::~AFPulseTaskManager()
{
    Stop();
    // A worker that was only told to stop (Stop from its own pulse) is
    // waited for here.
    if (WinAFPulseTaskThread* thread = thread_.exchange(nullptr)) {
        thread->Join();
        delete thread;
    }
    ALCriticalSectionLock guard(lock_);
    for (AFPulseTask* task : tasks_)
        task->manager_.store(nullptr, std::memory_order_release);
}

bool AFPulseTaskManager::Start()
{
    if (WinAFPulseTaskThread* old = thread_.load(std::memory_order_acquire)) {
        if (!stop_.load(std::memory_order_acquire))
            return true;
        // The old worker was told to stop from inside a pulse: let it finish.
        if (old->GetThreadId() == OSGetCurrentThreadId())
            return false;
        old->Join();
        thread_.store(nullptr, std::memory_order_release);
        delete old;
    }
    auto* thread = ALMake<WinAFPulseTaskThread>(this);
    if (!thread->HasThread()) {
        delete thread;
        return false;
    }
    stop_.store(false, std::memory_order_release);
    thread_.store(thread, std::memory_order_release);
    return thread->Start();
}

void AFPulseTaskManager::Stop()
{
    WinAFPulseTaskThread* thread = thread_.load(std::memory_order_acquire);
    if (thread == nullptr)
        return;
    stop_.store(true, std::memory_order_release);
    event_.Set();
    if (thread->GetThreadId() == OSGetCurrentThreadId())
        return; // the worker cannot wait for itself; it ends after this pass
    thread->Join();
    thread_.store(nullptr, std::memory_order_release);
    delete thread;
}

bool AFPulseTaskManager::AddTask(AFPulseTask* task)
{
    if (task == nullptr)
        return false;
    AFPulseTaskManager* none = nullptr;
    if (!task->manager_.compare_exchange_strong(none, this, std::memory_order_acq_rel))
        return false;
    // Due now (rather than at time 0, which a wrapped clock would put in the
    // future), and never stored as "never" when the clock reads that value.
    task->SetDue(DueAfter(ALGetTime(), 0));
    {
        ALCriticalSectionLock guard(lock_);
        tasks_.PushBack(task);
    }
    event_.Set();
    return true;
}

UUUntypedListNode* AFPulseTaskManager::FindNode(const AFPulseTask* task) const
{
    for (UUUntypedListNode* node = tasks_.BeginNode(); node != tasks_.EndNode(); node = node->next_) {
        if (static_cast<TaskNode*>(node)->value == task)
            return node;
    }
    return tasks_.EndNode();
}

void AFPulseTaskManager::RemoveTask(AFPulseTask* task)
{
    if (task == nullptr)
        return;
    const OSThreadId self = OSGetCurrentThreadId();
    lock_.Enter();
    UUUntypedListNode* node = tasks_.EndNode();
    for (;;) {
        node = FindNode(task);
        if (node == tasks_.EndNode()) {
            lock_.Leave();
            return;
        }
        if (cursor_ != node)
            break;
        if (passThread_.load(std::memory_order_acquire) == self) {
            // From inside the task's own pulse: unlink it now and step the
            // cursor back, so the pass goes on with the next task and the
            // worker leaves the removed task alone after the pulse.
            cursor_ = node->previous_;
            currentRemoved_ = true;
            break;
        }
        // The worker is on this task: wait until it has moved on.
        pendingRemoval_ = node;
        ++removersWaiting_;
        lock_.Leave();
        event_.Set();
        removalEvent_.Wait();
        lock_.Enter();
        --removersWaiting_;
    }
    if (pendingRemoval_ == node)
        pendingRemoval_ = tasks_.EndNode();
    tasks_.Erase(UUList<AFPulseTask*>::Iterator(node));
    task->manager_.store(nullptr, std::memory_order_release);
    const bool othersWait = removersWaiting_ > 0;
    lock_.Leave();
    if (othersWait)
        removalEvent_.Set();
}

bool AFPulseTaskManager::HasPendingRemoval()
{
    ALCriticalSectionLock guard(lock_);
    return pendingRemoval_ != tasks_.EndNode();
}

int32_t AFPulseTaskManager::GetEarliestDueTime()
{
    ALCriticalSectionLock guard(lock_);
    int32_t earliest = kAFPulseNever;
    for (AFPulseTask* task : tasks_)
        earliest = EarlierDue(earliest, task->GetDue());
    return earliest;
}

AFPulseTask* AFPulseTaskManager::NextTask()
{
    AFPulseTask* task = nullptr;
    bool wakeRemovers = false;
    {
        ALCriticalSectionLock guard(lock_);
        UUUntypedListNode* end = tasks_.EndNode();
        const UUUntypedListNode* left = cursor_;
        cursor_ = cursor_ == end ? tasks_.BeginNode() : cursor_->next_;
        if (cursor_ == pendingRemoval_ && cursor_ != end)
            cursor_ = cursor_->next_;
        if (cursor_ != end)
            task = static_cast<TaskNode*>(cursor_)->value;
        wakeRemovers = removersWaiting_ > 0 && left != cursor_;
    }
    if (wakeRemovers)
        removalEvent_.Set();
    return task;
}

void AFPulseTaskManager::RunDueTasks()
{
    passThread_.store(OSGetCurrentThreadId(), std::memory_order_release);
    const int32_t now = ALGetTime();
    while (AFPulseTask* task = NextTask()) {
        const uint64_t before = task->schedule_.load(std::memory_order_acquire);
        const int32_t due = DueOf(before);
        if (due == kAFPulseNever || ALTimeBefore(now, due))
            continue;
        const int32_t result = task->Pulse();
        bool removed = false;
        {
            ALCriticalSectionLock guard(lock_);
            removed = currentRemoved_;
            currentRemoved_ = false;
        }
        // A task that removed itself may be gone already.
        if (!removed)
            task->StoreDueAfterPulse(before, DueAfter(now, result));
    }
    passThread_.store(0, std::memory_order_release);
}
