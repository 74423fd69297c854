/*
 * Runs each thread behind a start gate and makes its end observable through a state shared with
 * the owning object. Create builds that state and its queue, then starts a detached pthread whose
 * ThreadStart binds the identity and waits until Resume or the destructor opens the gate. After
 * the entry returns, ThreadStart closes the queue, marks the end and wakes the joiners.
 * Thread-local variables hold the identity of the calling thread, and threads not made here are
 * bound on first use.
 */
#include "platform/OSThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/OSMessageQueue.h"
#include "platform/internal/OSMessageQueueInternal.h"

// Shared by the OSThread object and the thread itself, so that either may go
// first.
struct OSThreadState {
    // Guards the flags and the joiner list. The entry, argument and id are set before the pthread
    // is made and stay unchanged, so they are read without it.
    std::mutex mutex;
    // Serves two waits, the start gate in ThreadStart and the plain wait in Join, so each waiter
    // tests its own flag again on waking.
    std::condition_variable changed;
    OSThread::Entry entry = nullptr;
    void* argument = nullptr;
    OSThreadId id = 0;
    std::shared_ptr<OSMessageQueueState> queue;
    bool resumed = false;
    bool cancelled = false;
    bool ended = false;
    // Threads waiting in Join, woken when this thread ends.
    std::vector<OSThreadId> joiners;
};

namespace {

std::atomic<OSThreadId> gNextThreadId{1};

// The calling thread's identity. The id and the queue pointer have no
// destructor, so they stay readable to the very end of the thread; the guard
// closes the queue when the thread ends.
thread_local OSThreadId tThreadId = 0;
thread_local OSMessageQueueState* tQueue = nullptr;

struct QueueGuard {
    std::shared_ptr<OSMessageQueueState> queue;
    ~QueueGuard() { OSEndCurrentThreadQueue(); }
};
thread_local QueueGuard tQueueGuard;

void EnsureIdentity()
{
    // The id stays set after the queue has closed, so a late call from an ending thread is not
    // bound a second time with a fresh queue.
    if (tThreadId == 0)
        OSBindCurrentThread(OSAllocateThreadId(), nullptr);
}

bool ThreadHasEnded(void* context)
{
    auto* state = static_cast<OSThreadState*>(context);
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->ended;
}

void* ThreadStart(void* argument)
{
    auto* handed = static_cast<std::shared_ptr<OSThreadState>*>(argument);
    // Takes over the reference that Create put on the heap, which keeps the state alive even if
    // the OSThread object is destroyed at once.
    std::shared_ptr<OSThreadState> state = std::move(*handed);
    delete handed;

    OSBindCurrentThread(state->id, state->queue);
    bool run = false;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The predicate is tested before sleeping, so a Resume that came before this line is not
        // lost.
        state->changed.wait(lock, [&] { return state->resumed || state->cancelled; });
        run = !state->cancelled;
    }
    if (run)
        state->entry(state->argument);

    // The queue closes before the thread counts as ended: a joiner that
    // returns finds no half-alive queue.
    OSEndCurrentThreadQueue();
    std::vector<OSThreadId> joiners;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->ended = true;
        state->queue.reset();
        // Copied in the same locked step that sets ended, and woken after the unlock, because a
        // woken joiner takes this mutex in ThreadHasEnded.
        joiners = state->joiners;
        state->changed.notify_all();
    }
    for (OSThreadId joiner : joiners)
        OSWakeThread(joiner);
    return nullptr;
}

} // namespace

OSThreadId OSAllocateThreadId()
{
    // Relaxed order is enough: the ids must differ, but they order no other memory.
    return gNextThreadId.fetch_add(1, std::memory_order_relaxed);
}

void OSBindCurrentThread(OSThreadId id, std::shared_ptr<OSMessageQueueState> queue)
{
    if (queue == nullptr)
        queue = OSCreateMessageQueue(id);
    tThreadId = id;
    tQueue = queue.get();
    tQueueGuard.queue = std::move(queue);
}

void OSEndCurrentThreadQueue()
{
    // May run twice in one thread, from ThreadStart and again from the guard's destructor; the
    // empty pointer makes the second call skip the retirement.
    if (tQueueGuard.queue != nullptr) {
        OSRetireMessageQueue(*tQueueGuard.queue);
        tQueueGuard.queue.reset();
    }
    // Points at the shared closed queue rather than null, so OSCurrentMessageQueue can still
    // dereference it afterwards.
    tQueue = OSClosedMessageQueue().get();
}

OSMessageQueueState& OSCurrentMessageQueue()
{
    EnsureIdentity();
    return *tQueue;
}

OSThreadId OSGetCurrentThreadId()
{
    EnsureIdentity();
    return tThreadId;
}

void OSYieldThread()
{
    sched_yield();
}

OSThread::~OSThread()
{
    if (state_ == nullptr)
        return;
    // The guard is a local, so it unlocks before the member state_ drops its reference to the
    // mutex.
    std::lock_guard<std::mutex> guard(state_->mutex);
    if (!state_->resumed) {
        state_->cancelled = true;
        state_->changed.notify_all();
    }
}

bool OSThread::Create(Entry entry, void* argument)
{
    if (state_ != nullptr || entry == nullptr)
        return false;
    auto state = std::make_shared<OSThreadState>();
    state->entry = entry;
    state->argument = argument;
    state->id = OSAllocateThreadId();
    state->queue = OSCreateMessageQueue(state->id);

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        OSRetireMessageQueue(*state->queue);
        return false;
    }
    // Detached, because no pthread_join follows; Join waits on the shared state instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* handed = new std::shared_ptr<OSThreadState>(state);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attributes, ThreadStart, handed);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // ThreadStart did not run, so the heap reference is still owned here.
        delete handed;
        OSRetireMessageQueue(*state->queue);
        return false;
    }
    state_ = std::move(state);
    return true;
}

bool OSThread::Resume()
{
    if (state_ == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    if (state_->resumed || state_->cancelled)
        return false;
    state_->resumed = true;
    state_->changed.notify_all();
    return true;
}

bool OSThread::Join()
{
    if (state_ == nullptr)
        return false;
    const OSThreadId self = OSGetCurrentThreadId();
    if (state_->id == self)
        return false;
    // A joiner whose own queue has closed (it is ending itself) can neither
    // be sent to nor woken through its queue: it waits for the end alone.
    const bool served = OSCurrentThreadQueueIsOpen();
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (!state_->resumed)
            return false;
        if (state_->ended)
            return true;
        if (!served) {
            state_->changed.wait(lock, [&] { return state_->ended; });
            return true;
        }
        // Registered under the same lock that found ended false. The thread therefore ends either
        // before the check, which returns, or after it, and then finds this id in the list.
        state_->joiners.push_back(self);
    }
    OSServeSentMessagesUntil(ThreadHasEnded, state_.get(), OSInfinite);
    std::lock_guard<std::mutex> guard(state_->mutex);
    auto& joiners = state_->joiners;
    // Removes one entry, not all equal ones: a message served during the wait may itself call Join
    // from this thread and add the same id again.
    auto it = std::find(joiners.begin(), joiners.end(), self);
    if (it != joiners.end())
        joiners.erase(it);
    return true;
}

bool OSThread::IsResumed() const
{
    if (state_ == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->resumed;
}

bool OSThread::HasEnded() const
{
    if (state_ == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->ended;
}

OSThreadId OSThread::GetId() const
{
    return state_ != nullptr ? state_->id : 0;
}
