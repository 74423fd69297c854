/*
 * Gives threads a message queue holding posted messages, messages sent from other threads and a
 * pending quit. Other threads add to a queue through AddToQueue, under its mutex, and wake its
 * owner. The owner takes posted messages with OSPeekMessage or OSGetMessage, while sent ones are
 * delivered by ServeSent whenever the owner peeks, waits or is itself blocked in a send. A waiting
 * send ends when Complete fills in its record, after the handler returns, on an early reply, or
 * when the receiving queue is retired. Handlers and the observer run with no queue mutex held, so
 * they may call back into the queue.
 */
#include "platform/OSMessageQueue.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/OSClock.h"
#include "platform/internal/OSMessageQueueInternal.h"

namespace {

// A message on its way from a sending thread to the receiving one. A waiting
// send keeps the record on its stack until `done`; a send that does not wait
// (no sender) leaves it to the receiver, which deletes it after delivery.
struct SentRecord {
    OSMessage message;
    int64_t result = 0;
    bool done = false;      // guarded by the sender's queue mutex
    bool delivered = false; // false when the receiver ended first
    // Null for a send that does not wait; otherwise it leads Complete to the mutex and condition
    // the sender waits on.
    std::shared_ptr<OSMessageQueueState> sender;
};

// A sent message being delivered on the calling thread (innermost first).
struct Delivery {
    SentRecord* record;
    // Copied from the record at the start, because after an early reply Deliver can no longer read
    // the record to find out.
    bool waited;   // the sender waits for the result
    bool answered; // OSReplyMessage has given the sender its result
    Delivery* outer;
};

} // namespace

struct OSMessageQueueState : std::enable_shared_from_this<OSMessageQueueState> {
    explicit OSMessageQueueState(OSThreadId id) : owner(id) {}

    const OSThreadId owner;

    // Shared with other threads, under `mutex`.
    std::mutex mutex;
    OSClockCondition changed;
    std::deque<OSMessage> posted;
    std::deque<SentRecord*> incoming;
    // Quit is a flag rather than a queued message: it is handed out only when no posted message
    // matches, and a second quit before that just replaces the code.
    bool quitPending = false;
    int32_t quitCode = 0;
    // Stays set until a wait consumes it, so a wake that arrives before the owner starts waiting
    // is not lost; several wakes merge into one.
    bool woken = false;
    // Once set it stays set, and AddToQueue refuses the queue from then on.
    bool retired = false;
    // Set by the owner; told of every change, under `mutex`.
    OSMessageWaiter* waiter = nullptr;

    // The owner thread's own.
    OSThreadMessageHandler handler = nullptr;
    void* handlerContext = nullptr;
    uint32_t messageTime = 0;
    OSPoint messagePoint;
    Delivery* delivery = nullptr;
};

namespace {

// Queues by thread id. Made once and never destroyed, so that threads ending
// during static destruction still find it.
struct Registry {
    std::mutex mutex;
    std::unordered_map<OSThreadId, std::shared_ptr<OSMessageQueueState>> queues;
};

Registry& Queues()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::shared_ptr<OSMessageQueueState> Find(OSThreadId thread)
{
    // The returned shared pointer keeps the queue alive after the registry lock is gone, even if
    // its thread retires it meanwhile.
    Registry& registry = Queues();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.queues.find(thread);
    return it != registry.queues.end() ? it->second : nullptr;
}

std::atomic<OSWindowMessageDispatcher> gWindowDispatcher{nullptr};
std::atomic<OSTakenMessageObserver> gTakenObserver{nullptr};
// Both coordinates share one atomic value, so a reader cannot get the x of one position with the y
// of another.
std::atomic<uint64_t> gMessagePoint{0};

OSPoint UnpackPoint(uint64_t packed)
{
    return OSPoint{static_cast<int32_t>(static_cast<uint32_t>(packed)),
                   static_cast<int32_t>(static_cast<uint32_t>(packed >> 32))};
}

int64_t Dispatch(OSMessageQueueState& self, const OSMessage& message)
{
    // A message with a window goes to the process-wide dispatcher, one without to the handler of
    // the thread; with neither installed the result is 0.
    if (message.window != nullptr) {
        OSWindowMessageDispatcher dispatcher = gWindowDispatcher.load(std::memory_order_acquire);
        return dispatcher != nullptr ? dispatcher(message) : 0;
    }
    return self.handler != nullptr ? self.handler(message, self.handlerContext) : 0;
}

// Wakes the owner's waits; called with the queue's mutex held.
void Changed(OSMessageQueueState& queue)
{
    queue.changed.NotifyAll();
    if (queue.waiter != nullptr)
        queue.waiter->Notify();
}

// Every wait of a queue's owner: on the queue's condition, or through the
// owner's waiter when it has one.
template <class Done>
bool WaitOnQueue(OSMessageQueueState& self, std::unique_lock<std::mutex>& lock, OSDeadline deadline, Done done)
{
    if (self.waiter == nullptr)
        return self.changed.WaitUntil(lock, deadline, done);
    // The waiter blocks outside the mutex, since other threads need it to add anything. The
    // condition is tested again under the lock after each wake, so a wake for some other change
    // merely loops. A notification can come between the unlock and Wait, so the waiter has to
    // remember it.
    for (;;) {
        if (done())
            return true;
        const int32_t left = deadline.Remaining();
        if (left <= 0)
            return false;
        OSMessageWaiter* waiter = self.waiter;
        lock.unlock();
        waiter->Wait(deadline.IsInfinite() ? OSInfinite : static_cast<uint32_t>(left));
        lock.lock();
    }
}

// Hands a waiting sender its result. The record lives on the sender's stack:
// once `done` is seen the sender may return, so nothing of it is touched after.
void Complete(SentRecord* record, int64_t result, bool delivered)
{
    // A copy, not a reference into the record: the guard still has to unlock this mutex when the
    // record may already be gone.
    std::shared_ptr<OSMessageQueueState> sender = record->sender;
    std::lock_guard<std::mutex> guard(sender->mutex);
    record->result = result;
    record->delivered = delivered;
    record->done = true;
    Changed(*sender);
}

void Deliver(OSMessageQueueState& self, SentRecord* record)
{
    // Linked in front of any outer delivery, because a handler that sends or peeks can have
    // further messages delivered inside it.
    Delivery delivery{record, record->sender != nullptr, false, self.delivery};
    self.delivery = &delivery;
    const int64_t result = Dispatch(self, record->message);
    self.delivery = delivery.outer;
    // A record nobody waits for is freed here. One already answered was completed by
    // OSReplyMessage, so the handler's own result is dropped and the record left alone.
    if (!delivery.waited)
        delete record;
    else if (!delivery.answered)
        Complete(record, result, true);
}

bool ServeSent(OSMessageQueueState& self)
{
    bool served = false;
    for (;;) {
        SentRecord* record = nullptr;
        {
            // Takes one record at a time and lets go of the mutex before delivering it. A nested
            // call from a handler therefore carries on with the next record, and records arriving
            // meanwhile are served by the same loop.
            std::lock_guard<std::mutex> guard(self.mutex);
            if (self.incoming.empty())
                break;
            record = self.incoming.front();
            self.incoming.pop_front();
        }
        Deliver(self, record);
        served = true;
    }
    return served;
}

bool HasMatch(const OSMessageQueueState& self, const OSMessageFilter& filter)
{
    for (const OSMessage& m : self.posted) {
        if (filter.Matches(m))
            return true;
    }
    return false;
}

bool QuitMatches(const OSMessageFilter& filter)
{
    // A quit belongs to the thread, so a filter with a window never gets it. An id range must
    // include 0x0012: the range 0x0100 to 0x0109 leaves the quit pending.
    OSMessage quit;
    quit.id = OSMessageQuit;
    return filter.window == nullptr && filter.Matches(quit);
}

// Runs add(queue) under the lock of an open queue of the thread and wakes its
// waits; false when the thread has no open queue.
template <class Add>
bool AddToQueue(OSThreadId thread, Add add)
{
    std::shared_ptr<OSMessageQueueState> target = Find(thread);
    if (target == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(target->mutex);
    // The queue may have been retired between Find and the lock. Without this second look a sent
    // record could land behind the final drain and its sender would wait for ever.
    if (target->retired)
        return false;
    add(*target);
    Changed(*target);
    return true;
}

bool Enqueue(OSThreadId thread, SentRecord* record)
{
    return AddToQueue(thread, [&](OSMessageQueueState& q) { q.incoming.push_back(record); });
}

} // namespace

// --- Lifetime (OSMessageQueueInternal.h) ---

std::shared_ptr<OSMessageQueueState> OSCreateMessageQueue(OSThreadId owner)
{
    auto queue = std::make_shared<OSMessageQueueState>(owner);
    Registry& registry = Queues();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.queues[owner] = queue;
    return queue;
}

void OSRetireMessageQueue(OSMessageQueueState& queue)
{
    {
        Registry& registry = Queues();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto it = registry.queues.find(queue.owner);
        // Erases the entry only if it is still this queue, since OSCreateMessageQueue replaces the
        // entry of an id that is registered again.
        if (it != registry.queues.end() && it->second.get() == &queue)
            registry.queues.erase(it);
    }
    std::deque<SentRecord*> pending;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        queue.retired = true;
        // The records are moved out and finished after the unlock: Complete locks the sender's
        // mutex, and two queues retiring with each other's records could otherwise deadlock.
        pending.swap(queue.incoming);
        queue.posted.clear();
        queue.quitPending = false;
    }
    for (SentRecord* record : pending) {
        if (record->sender == nullptr)
            delete record;
        else
            Complete(record, 0, false);
    }
}

const std::shared_ptr<OSMessageQueueState>& OSClosedMessageQueue()
{
    // Retired from the start and not entered in the registry, so AddToQueue cannot reach it.
    static auto* closed = [] {
        auto* queue = new std::shared_ptr<OSMessageQueueState>(std::make_shared<OSMessageQueueState>(0));
        (*queue)->retired = true;
        return queue;
    }();
    return *closed;
}

// --- Filter ---

bool OSMessageFilter::Matches(const OSMessage& message) const
{
    if (window != nullptr && message.window != window)
        return false;
    // A range of 0 to 0 means every id; otherwise both ends are included.
    if (first == 0 && last == 0)
        return true;
    return message.id >= first && message.id <= last;
}

// --- Making and posting ---

OSMessage OSMakeMessage(OSWindowHandle window, uint32_t id, uint64_t wparam, int64_t lparam)
{
    OSMessage message;
    message.window = window;
    message.id = id;
    message.wparam = wparam;
    message.lparam = lparam;
    message.time = OSClockNow();
    message.point = UnpackPoint(gMessagePoint.load(std::memory_order_relaxed));
    return message;
}

bool OSPostMessage(OSThreadId thread, const OSMessage& message)
{
    return AddToQueue(thread, [&](OSMessageQueueState& q) { q.posted.push_back(message); });
}

bool OSPostThreadMessage(OSThreadId thread, uint32_t id, uint64_t wparam, int64_t lparam)
{
    return OSPostMessage(thread, OSMakeMessage(nullptr, id, wparam, lparam));
}

void OSPostQuitMessage(int32_t exitCode)
{
    // Acts on the calling thread's own queue; there is no thread to choose.
    OSMessageQueueState& self = OSCurrentMessageQueue();
    std::lock_guard<std::mutex> guard(self.mutex);
    self.quitPending = true;
    self.quitCode = exitCode;
    Changed(self);
}

bool OSCurrentThreadQueueIsOpen()
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    std::lock_guard<std::mutex> guard(self.mutex);
    return !self.retired;
}

bool OSThreadHasQueue(OSThreadId thread)
{
    return Find(thread) != nullptr;
}

void OSSetMessagePoint(OSPoint point)
{
    // Going through uint32_t keeps a negative x from spreading its sign into the upper half: x =
    // -1, y = 2 packs to 0x00000002FFFFFFFF, and UnpackPoint gives back -1 and 2.
    const uint64_t packed =
        static_cast<uint64_t>(static_cast<uint32_t>(point.x)) | (static_cast<uint64_t>(static_cast<uint32_t>(point.y)) << 32);
    gMessagePoint.store(packed, std::memory_order_relaxed);
}

// --- Sending ---

bool OSSendMessage(OSThreadId thread, const OSMessage& message, int64_t* result)
{
    if (result != nullptr)
        *result = 0;
    OSMessageQueueState& self = OSCurrentMessageQueue();
    // A send to the own thread is a plain call that passes by the queue. It adds no Delivery, so
    // OSReplyMessage cannot answer it.
    if (thread == self.owner && !self.retired) {
        const int64_t r = Dispatch(self, message);
        if (result != nullptr)
            *result = r;
        return true;
    }
    // Lives on this stack frame, so once it is enqueued the function must not return before done
    // is set.
    SentRecord record;
    record.message = message;
    record.sender = self.shared_from_this();
    if (!Enqueue(thread, &record))
        return false;
    for (;;) {
        // Serves incoming messages while waiting; otherwise two threads sending to each other
        // would both block for ever.
        ServeSent(self);
        std::unique_lock<std::mutex> lock(self.mutex);
        WaitOnQueue(self, lock, OSDeadline::Never(), [&] { return record.done || !self.incoming.empty(); });
        if (record.done)
            break;
    }
    if (result != nullptr)
        *result = record.result;
    return record.delivered;
}

bool OSSendNotifyMessage(OSThreadId thread, const OSMessage& message)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    if (thread == self.owner && !self.retired) {
        Dispatch(self, message);
        return true;
    }
    // Ownership passes to the receiving queue if Enqueue succeeds, and is freed after delivery or
    // at retirement; on failure it is still ours to delete.
    auto* record = new SentRecord;
    record->message = message;
    if (!Enqueue(thread, record)) {
        delete record;
        return false;
    }
    return true;
}

bool OSReplyMessage(int64_t result)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    Delivery* delivery = self.delivery;
    if (delivery == nullptr || !delivery->waited || delivery->answered)
        return false;
    // Set before completing, so that Deliver does not complete the record a second time when the
    // handler returns. The sender goes on from here while the handler is still running.
    delivery->answered = true;
    Complete(delivery->record, result, true);
    return true;
}

bool OSInSendMessage()
{
    return OSCurrentMessageQueue().delivery != nullptr;
}

bool OSServeSentMessages()
{
    return ServeSent(OSCurrentMessageQueue());
}

bool OSServeSentMessagesUntil(bool (*done)(void* context), void* context, uint32_t timeout)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    // Fixed once before the loop, so that repeated wakes do not lengthen the timeout.
    const OSDeadline deadline = OSDeadline::After(timeout);
    for (;;) {
        ServeSent(self);
        if (done(context))
            return true;
        std::unique_lock<std::mutex> lock(self.mutex);
        // Posted messages do not end this wait; only a wake or a sent message leads to another
        // test of done. At the timeout done gets one last test, outside the mutex.
        if (!WaitOnQueue(self, lock, deadline, [&] { return self.woken || !self.incoming.empty(); })) {
            lock.unlock();
            return done(context);
        }
        // Cleared before done is tested again, so a wake that comes during the test sets the flag
        // anew and the next wait ends at once.
        self.woken = false;
    }
}

// --- Taking messages ---

bool OSPeekMessage(OSMessage& message, OSPeekMode mode, const OSMessageFilter& filter)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    ServeSent(self);
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(self.mutex);
        // Searches from the oldest message and takes the first match; those passed over keep their
        // places.
        for (auto it = self.posted.begin(); it != self.posted.end(); ++it) {
            if (filter.Matches(*it)) {
                message = *it;
                if (mode == OSPeekMode::Remove)
                    self.posted.erase(it);
                found = true;
                break;
            }
        }
        if (!found && self.quitPending && QuitMatches(filter)) {
            // Widening through int64_t keeps the sign: exit code -1 fills wparam with ones, and a
            // cast back to int32_t yields -1.
            message = OSMakeMessage(nullptr, OSMessageQuit, static_cast<uint64_t>(static_cast<int64_t>(self.quitCode)), 0);
            if (mode == OSPeekMode::Remove)
                self.quitPending = false;
            found = true;
        }
    }
    // Only a removal updates the time and point that OSGetMessageTime and OSGetMessagePoint
    // report; a Keep leaves them as they were.
    if (found && mode == OSPeekMode::Remove) {
        self.messageTime = message.time;
        self.messagePoint = message.point;
        if (OSTakenMessageObserver observer = gTakenObserver.load(std::memory_order_acquire))
            observer(message);
    }
    return found;
}

bool OSGetMessage(OSMessage& message, const OSMessageFilter& filter)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    for (;;) {
        if (OSPeekMessage(message, OSPeekMode::Remove, filter))
            return message.id != OSMessageQuit;
        std::unique_lock<std::mutex> lock(self.mutex);
        // A closed queue (the thread is ending) never gets a message: hand
        // out a quit rather than wait for ever.
        if (self.retired) {
            message = OSMakeMessage(nullptr, OSMessageQuit);
            return false;
        }
        // The condition covers what the next peek could deliver or take. It is tested under the
        // lock, so a message added since the failed peek ends the wait at once. A bare
        // OSWakeThread does not end it.
        WaitOnQueue(self, lock, OSDeadline::Never(), [&] {
            return !self.incoming.empty() || HasMatch(self, filter) || (self.quitPending && QuitMatches(filter));
        });
    }
}

bool OSWaitMessage(uint32_t timeout)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    if (ServeSent(self))
        return true;
    std::unique_lock<std::mutex> lock(self.mutex);
    if (self.retired)
        return false;
    const bool ready = WaitOnQueue(self, lock, OSDeadline::After(timeout), [&] {
        // Counts posted messages of every kind, including those an earlier filtered peek left
        // behind, so a caller that ignores them will not block here.
        return !self.posted.empty() || self.quitPending || self.woken || !self.incoming.empty();
    });
    if (!ready)
        return false;
    self.woken = false;
    // Noted under the lock but served after the unlock, because ServeSent locks the same mutex
    // itself.
    const bool sent = !self.incoming.empty();
    lock.unlock();
    if (sent)
        ServeSent(self);
    return true;
}

bool OSWakeThread(OSThreadId thread)
{
    return AddToQueue(thread, [](OSMessageQueueState& q) { q.woken = true; });
}

uint32_t OSGetMessageTime()
{
    return OSCurrentMessageQueue().messageTime;
}

OSPoint OSGetMessagePoint()
{
    return OSCurrentMessageQueue().messagePoint;
}

// --- Delivery ---

OSWindowMessageDispatcher OSSetWindowMessageDispatcher(OSWindowMessageDispatcher dispatcher)
{
    return gWindowDispatcher.exchange(dispatcher, std::memory_order_acq_rel);
}

OSTakenMessageObserver OSSetTakenMessageObserver(OSTakenMessageObserver observer)
{
    return gTakenObserver.exchange(observer, std::memory_order_acq_rel);
}

void OSSetMessageWaiter(OSMessageWaiter* waiter)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    std::lock_guard<std::mutex> guard(self.mutex);
    // Only the pointer is kept, so the waiter must stay alive until it is replaced or set to null.
    self.waiter = waiter;
}

void OSSetThreadMessageHandler(OSThreadMessageHandler handler, void* context)
{
    OSMessageQueueState& self = OSCurrentMessageQueue();
    // Needs no lock: handler and context are read only by Dispatch, on the thread that owns the
    // queue.
    self.handler = handler;
    self.handlerContext = context;
}
