/*
 * Hands the platform thread a static entry point and the object's own address, through which the
 * new thread reaches the stored lambda.
 */
#pragma once
// A thread of the platform layer running a lambda, for tests.
#include <functional>
#include <utility>

#include "platform/OSThread.h"

class TestThread {
public:
    explicit TestThread(std::function<void()> body, bool resume = true) : body_(std::move(body))
    {
        created_ = thread_.Create(&TestThread::Entry, this);
        if (resume)
            thread_.Resume();
    }
    // Joins before the members are destroyed, because Entry may still be running body_ through
    // this object.
    ~TestThread() { thread_.Join(); }

    OSThread& Get() { return thread_; }
    OSThreadId Id() const { return thread_.GetId(); }
    bool Created() const { return created_; }
    bool Join() { return thread_.Join(); }

private:
    static void Entry(void* self) { static_cast<TestThread*>(self)->body_(); }

    std::function<void()> body_;
    OSThread thread_;
    bool created_ = false;
};
