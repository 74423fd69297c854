#pragma once
// Per-thread message queues.
//
// Each thread known to the layer (OSThread.h) owns one queue. It holds:
// - posted messages, in the order they were posted; any thread may post, and
//   the owner takes them with OSPeekMessage / OSGetMessage;
// - messages sent to the thread and not yet served: a sender waits until the
//   owner has delivered its message and returns the delivery's result;
// - a pending quit (OSPostQuitMessage), handed out as an OSMessageQuit once no
//   other posted message matches.
//
// Sent messages are delivered only on the owner thread, and only inside the
// calls that say so: peek, get, wait, OSServeSentMessages, and the waits of
// OSSendMessage and OSThread::Join. A thread that waits for its own send keeps
// serving messages sent to it, so two threads that send to each other at the
// same time both finish.
//
// Delivery of a sent message: one with a window goes to the window dispatcher
// (OSSetWindowMessageDispatcher, installed by the window layer); one without a
// window goes to the receiving thread's own handler (OSSetThreadMessageHandler).
// With neither installed the result is 0. Posted messages are not delivered
// by the queue: the thread that takes one decides what to do with it.
//
// The window layer builds on this: a post or send to a window goes to the
// queue of the window's owner thread with the message's window set; the layer
// installs the window dispatcher for sends and dispatches the posted messages
// it takes. A thread that must also wake for another event source (the main
// thread and the windowing system's events) installs an OSMessageWaiter.
//
// Every function works on the calling thread's queue unless it takes a thread
// id. Calls on a thread id fail (false) once that thread has ended.
#include <cstdint>

#include "platform/OSClock.h"
#include "platform/OSMessage.h"
#include "platform/OSMessageIDs.h"
#include "platform/OSThread.h"

// Which posted messages a peek or get may take.
struct OSMessageFilter {
    // Null: messages of any window and thread messages.
    OSWindowHandle window = nullptr;
    // The id range first..last; both 0 means every id.
    uint32_t first = 0;
    uint32_t last = 0;

    bool Matches(const OSMessage& message) const;
};

enum class OSPeekMode { Keep, Remove };

// --- Making and posting (any thread) ---

// A message stamped with the current platform time and pointer position.
OSMessage OSMakeMessage(OSWindowHandle window, uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
// Appends a message to a thread's queue as it is (time and point included).
bool OSPostMessage(OSThreadId thread, const OSMessage& message);
// Posts OSMakeMessage(null, id, wparam, lparam) to a thread.
bool OSPostThreadMessage(OSThreadId thread, uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
// Marks a quit as pending on the calling thread's queue (wparam = exitCode).
void OSPostQuitMessage(int32_t exitCode);
// True when the thread exists and has a queue.
bool OSThreadHasQueue(OSThreadId thread);

// The pointer position that OSMakeMessage stamps; the window layer keeps it.
void OSSetMessagePoint(OSPoint point);

// --- Sending ---

// Delivers the message on the thread and waits for the result, serving
// messages sent to the calling thread meanwhile. A send to the calling thread
// itself is delivered directly. False (result 0) when the thread has ended or
// ends before it delivers the message.
bool OSSendMessage(OSThreadId thread, const OSMessage& message, int64_t* result = nullptr);
// Like OSSendMessage without waiting for the result (delivered directly when
// the thread is the calling one).
bool OSSendNotifyMessage(OSThreadId thread, const OSMessage& message);
// While delivering a message that another thread sends: hands the sender its
// result now, so it goes on while the delivery continues. False when no
// waiting send is being delivered or it was answered already.
bool OSReplyMessage(int64_t result);
// True while the calling thread delivers a message that another thread sent.
bool OSInSendMessage();
// Delivers every message sent to the calling thread; true when there was one.
bool OSServeSentMessages();
// Serves sent messages until done(context) holds (true), or until timeout
// milliseconds have passed (false; OSInfinite: no limit). done is read after
// each delivery and whenever the thread is woken (OSWakeThread), so whoever
// makes it true wakes the thread.
bool OSServeSentMessagesUntil(bool (*done)(void* context), void* context, uint32_t timeout);

// --- Taking messages (the calling thread) ---

// Serves sent messages, then looks for a posted message that matches the
// filter (oldest first; a pending quit last). Remove takes it off the queue and
// makes it the current message (OSGetMessageTime).
bool OSPeekMessage(OSMessage& message, OSPeekMode mode, const OSMessageFilter& filter = {});
// Waits until a matching message can be removed, serving sent messages
// meanwhile. False when that message is OSMessageQuit.
bool OSGetMessage(OSMessage& message, const OSMessageFilter& filter = {});
// Serves sent messages; waits until a posted message (or a quit) is in the
// queue, a sent message was served or the thread is woken (true), or until
// timeout milliseconds of the platform clock have passed (false). Returns at
// once when a posted message is already there, taken or not.
bool OSWaitMessage(uint32_t timeout = OSInfinite);
// Ends the current or next wait of that thread's OSWaitMessage or
// OSServeSentMessagesUntil; any thread may call it.
bool OSWakeThread(OSThreadId thread);

// Time and pointer position of the message last removed on this thread.
uint32_t OSGetMessageTime();
OSPoint OSGetMessagePoint();

// Called on the taking thread for each posted message removed from a queue
// (so the window layer can follow the key state of the current message).
// Returns the observer before.
using OSTakenMessageObserver = void (*)(const OSMessage& message);
OSTakenMessageObserver OSSetTakenMessageObserver(OSTakenMessageObserver observer);

// --- Delivery of sent messages ---

using OSWindowMessageDispatcher = int64_t (*)(const OSMessage& message);
using OSThreadMessageHandler = int64_t (*)(const OSMessage& message, void* context);

// Delivers sent messages that have a window, on the receiving thread.
// Returns the dispatcher before.
OSWindowMessageDispatcher OSSetWindowMessageDispatcher(OSWindowMessageDispatcher dispatcher);
// Delivers sent messages without a window to the calling thread (null: none).
void OSSetThreadMessageHandler(OSThreadMessageHandler handler, void* context);

// --- Waiting together with another event source ---

// A thread whose waits must also wake for events of a source of its own (the
// main thread, for the windowing system's events) installs a waiter. The
// queue then never blocks on its own: each wait of the owner thread calls
// Wait, and every change to the queue (post, send, answer, wake, quit) calls
// Notify.
class OSMessageWaiter {
public:
    virtual ~OSMessageWaiter() = default;
    // Any thread, with the queue's lock held: take nothing else that a
    // thread might hold while it posts. Must be remembered until the next Wait
    // returns (a Notify before Wait makes that Wait return at once).
    virtual void Notify() = 0;
    // The owner thread, without the queue's lock: block until Notify, an event
    // of the source's own, or the timeout (OSInfinite: none). It may handle
    // its own events meanwhile, and post messages to this thread.
    virtual void Wait(uint32_t timeout) = 0;
};

// Installs a waiter for the calling thread's queue (null: back to the queue's
// own waiting). Remove it before it is destroyed.
void OSSetMessageWaiter(OSMessageWaiter* waiter);
