#pragma once
// Thread objects of the foundation: the main thread's and the user threads
// that the framework makes (pulse-task workers, the stage thread).
#include <atomic>
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "platform/OSThread.h"

class ALThread : public ALObject {
public:
    ALThread() = default;
    virtual ~ALThread() = default;
    ALThread(const ALThread&) = delete;
    ALThread& operator=(const ALThread&) = delete;

    // The thread's id (OSThreadId); 0 when there is no thread.
    uint32_t GetThreadId() const { return threadId_.load(std::memory_order_acquire); }

protected:
    std::atomic<uint32_t> threadId_{0};
};

// The process's thread-local slot: the ALThread object of the calling thread,
// null on threads that no ALThread stands for.
class ALThreadSlot {
public:
    static ALThread* Get();
    static void Set(ALThread* thread);
};

// The main thread. One static instance is built by a static initialiser on the
// main thread; it puts itself in that thread's slot and clears it again when
// it is destroyed at exit.
class ALMainThread : public ALThread {
public:
    ALMainThread();
    ~ALMainThread() override;
};

// The one instance.
ALMainThread& ALGetMainThread();

// A thread with a body of its own (Run). The constructor makes the OS thread
// suspended; Start lets it run the body once. The owner ends it by telling the
// body to stop (each subclass has its own way) and calling Join, then deletes
// the object.
//
// Rule: a started thread is deleted only after its body has returned (owners
// join first; the body never deletes its own object). By the time this
// class's destructor runs the subclass's members are gone, so waiting there
// would leave the body running on freed memory: the destructor refuses a
// body that is still running (or started and not yet returned) loudly
// (ALBreakRule) instead.
class ALUserThread : public ALThread {
public:
    ALUserThread();
    // A thread never started ends without running the body; a started one
    // must have returned from it (see the rule above).
    ~ALUserThread() override;

    // The thread's body, run once on the thread.
    virtual void Run() = 0;

    // Lets the thread run; false when it has no OS thread or was started.
    bool Start();
    // Waits until the body has returned, serving messages sent to the calling
    // thread meanwhile. Returns at once when the thread has ended; false
    // without waiting when it was never started or it is the calling thread.
    bool Join();

    bool HasThread() const { return handle_.IsCreated(); }
    bool IsStarted() const { return started_.load(std::memory_order_acquire) != 0; }
    bool HasEnded() const { return handle_.HasEnded(); }

    // The OS thread's entry: puts the object in the slot, records the id and
    // runs the body.
    static void ThreadEntry(void* self);

private:
    OSThread handle_;
    std::atomic<int32_t> started_{0};
    // From Start until the body has returned.
    std::atomic<bool> running_{false};
};

// Platform test of the main driver: 0 on a supported system, 2 on one that is
// refused, 1 when the system version cannot be read. Always 0 here.
enum ALPlatformResult : int32_t {
    ALPlatformSupported = 0,
    ALPlatformUnknown = 1,
    ALPlatformRefused = 2,
};
int32_t ALGetPlatform();
