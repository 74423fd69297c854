#include "foundation/al/ALThread.h"

#include "foundation/al/ALInitOrder.h"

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
    if (handle_.Create(&ALUserThread::ThreadEntry, this))
        threadId_.store(handle_.GetId(), std::memory_order_release);
}

ALUserThread::~ALUserThread()
{
    if (IsStarted() && GetThreadId() != OSGetCurrentThreadId())
        handle_.Join();
    // A thread never started is ended by the handle's destructor.
}

bool ALUserThread::Start()
{
    if (!handle_.IsCreated())
        return false;
    int32_t expected = 0;
    if (!started_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    return handle_.Resume();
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
    // The owner may delete the object as soon as the body has returned.
    ALThreadSlot::Set(nullptr);
}

int32_t ALGetPlatform()
{
    return ALPlatformSupported;
}
