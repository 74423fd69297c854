#pragma once
// A critical section: a recursive lock that the owning thread may enter again.
#include "platform/OSMutex.h"

class ALCriticalSection {
public:
    ALCriticalSection() = default;
    ~ALCriticalSection() = default;
    ALCriticalSection(const ALCriticalSection&) = delete;
    ALCriticalSection& operator=(const ALCriticalSection&) = delete;

    void Enter() { mutex_.Lock(); }
    void Leave() { mutex_.Unlock(); }

private:
    OSRecursiveMutex mutex_;
};

// Holds a critical section for the life of a scope.
class ALCriticalSectionLock {
public:
    explicit ALCriticalSectionLock(ALCriticalSection& section) : section_(section) { section_.Enter(); }
    ~ALCriticalSectionLock() { section_.Leave(); }
    ALCriticalSectionLock(const ALCriticalSectionLock&) = delete;
    ALCriticalSectionLock& operator=(const ALCriticalSectionLock&) = delete;

private:
    ALCriticalSection& section_;
};
