#pragma once
// Locks of the platform layer. A recursive mutex stands for a critical
// section: the owner may enter it again while holding it.
#include <mutex>

class OSRecursiveMutex {
public:
    OSRecursiveMutex() = default;
    OSRecursiveMutex(const OSRecursiveMutex&) = delete;
    OSRecursiveMutex& operator=(const OSRecursiveMutex&) = delete;

    void Lock() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
