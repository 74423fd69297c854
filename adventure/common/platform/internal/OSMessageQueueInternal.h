#pragma once
// Between the thread and the message-queue parts of the layer; not for use
// outside adventure/common/platform.
#include <memory>

#include "platform/OSThread.h"

struct OSMessageQueueState;

// A new queue for a thread, listed so that other threads can find it.
std::shared_ptr<OSMessageQueueState> OSCreateMessageQueue(OSThreadId owner);
// Closes a queue: it is unlisted, its posted messages are dropped and its
// waiting senders are released with failure. Later posts and sends fail.
void OSRetireMessageQueue(OSMessageQueueState& queue);
// A closed queue of no thread, for threads whose own queue has gone.
const std::shared_ptr<OSMessageQueueState>& OSClosedMessageQueue();

// The calling thread's queue (made on first use).
OSMessageQueueState& OSCurrentMessageQueue();
// A fresh thread id.
OSThreadId OSAllocateThreadId();
// Makes id and queue the calling thread's own (a thread made by OSThread).
void OSBindCurrentThread(OSThreadId id, std::shared_ptr<OSMessageQueueState> queue);
// Closes the calling thread's queue; the thread keeps its id.
void OSEndCurrentThreadQueue();
// False once the calling thread's queue has closed (the thread is ending):
// nothing can be sent to it or wake it any more.
bool OSCurrentThreadQueueIsOpen();
