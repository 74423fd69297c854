/*
 * Ties each thread object to its OS thread through a thread-local slot, and tracks a user thread
 * from creation through Start and ThreadEntry to its end. The running_ flag spans Start to the
 * body's return, and the destructor checks it.
 */
#include "foundation/al/ALThread.h"

#include "foundation/al/ALInitOrder.h"
#include "foundation/al/ALRule.h"

namespace {
thread_local ALThread* tThreadSlot = nullptr;
}

ALThread* ALThreadSlot::Get()
{
    return tThreadSlot;
}

void ALThreadSlot::Set(ALThread* thread)
{
    tThreadSlot = thread;
}

ALMainThread::ALMainThread()
{
    ALThreadSlot::Set(this);
    threadId_.store(OSGetCurrentThreadId(), std::memory_order_release);
}

ALMainThread::~ALMainThread()
{
    // The slot is cleared only if it still holds this object, so another thread's slot or a later
    // entry is left alone.
    if (ALThreadSlot::Get() == this)
        ALThreadSlot::Set(nullptr);
}

namespace {
ALMainThread gMainThread __attribute__((init_priority(AL_INIT_PRIORITY_MAIN_THREAD)));
}

ALMainThread& ALGetMainThread()
{
    return gMainThread;
}

ALUserThread::ALUserThread()
{
    // The thread must not run yet: the subclass is still unbuilt, and ThreadEntry calls its Run.
    if (handle_.Create(&ALUserThread::ThreadEntry, this))
        threadId_.store(handle_.GetId(), std::memory_order_release);
}

ALUserThread::~ALUserThread()
{
    ALCheckRule(!running_.load(std::memory_order_acquire),
                "a user thread is deleted while its body is running (join it first)");
    // A thread never started is ended by the handle's destructor; one whose
    // body has returned ends on its own.
}

bool ALUserThread::Start()
{
    if (!handle_.IsCreated())
        return false;
    int32_t expected = 0;
    if (!started_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    // Set before Resume, because a short body may finish and clear the flag before Resume returns;
    // setting it afterwards would leave it true for good.
    running_.store(true, std::memory_order_release);
    if (handle_.Resume())
        return true;
    running_.store(false, std::memory_order_release);
    return false;
}

bool ALUserThread::Join()
{
    if (!IsStarted())
        return false;
    return handle_.Join();
}

void ALUserThread::ThreadEntry(void* self)
{
    auto* thread = static_cast<ALUserThread*>(self);
    ALThreadSlot::Set(thread);
    thread->threadId_.store(OSGetCurrentThreadId(), std::memory_order_release);
    thread->Run();
    ALThreadSlot::Set(nullptr);
    // The owner may delete the object from here on: nothing after this line
    // touches it.
    thread->running_.store(false, std::memory_order_release);
}

int32_t ALGetPlatform()
{
    return ALPlatformSupported;
}
