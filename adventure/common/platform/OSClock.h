#pragma once
// The millisecond clock. Everything that reads time reads it here; tests can
// put a manual clock in place of the monotonic one.
//
// Timed waits of the platform layer (events, message waits, sleeps) measure
// their timeouts on this clock too. Under a manual clock a timed wait does not
// end by itself: it ends when the wait's condition holds or when the test
// moves the clock past its deadline (moving the clock wakes every timed wait).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A timeout that never ends.
inline constexpr uint32_t OSInfinite = 0xFFFFFFFFu;

class OSClockSource {
public:
    virtual ~OSClockSource() = default;
    // Milliseconds on an arbitrary base, cut to 32 bits (wraps).
    virtual uint32_t Now() = 0;
    // True when the clock moves only when told to (timed waits then wait for
    // the clock to be moved, not for real time to pass).
    virtual bool IsManual() const { return false; }
};

// Milliseconds of CLOCK_MONOTONIC, cut to 32 bits.
uint32_t OSMonotonicMilliseconds();

// The current clock reading (the installed source, else the monotonic clock).
uint32_t OSClockNow();

// Installs a clock source (null restores the monotonic clock). The source
// must outlive its use. Timed waits in progress re-read their deadlines.
void OSSetClockSource(OSClockSource* source);

// True when the installed source is a manual clock.
bool OSClockIsManual();

// Wakes every timed wait so that it reads the clock again. Clock sources call
// it when their reading jumps.
void OSNotifyClockChanged();

// A clock that moves only when told to; for tests. Moving it wakes timed waits.
class OSManualClock : public OSClockSource {
public:
    explicit OSManualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Now() override;
    bool IsManual() const override { return true; }
    void Set(uint32_t value);
    void Advance(uint32_t milliseconds);

private:
    // Worker threads read the clock while the test moves it.
    std::atomic<uint32_t> now_;
};

// The end of a timed wait, on the platform clock. Timeouts of 2^31 ms and more
// (other than OSInfinite) are cut to 2^31 - 1.
class OSDeadline {
public:
    static OSDeadline After(uint32_t timeout);
    // At a platform clock reading (within 2^31 ms of now, either way).
    static OSDeadline At(uint32_t when);
    static OSDeadline Never() { return OSDeadline(); }
    bool IsInfinite() const { return infinite_; }
    // Milliseconds left (wrap-safe); 0 or less when the deadline has passed.
    int32_t Remaining() const;

private:
    OSDeadline() = default;
    bool infinite_ = true;
    uint32_t at_ = 0;
};

// A condition variable whose timed waits run on the platform clock.
class OSClockCondition {
public:
    OSClockCondition() = default;
    OSClockCondition(const OSClockCondition&) = delete;
    OSClockCondition& operator=(const OSClockCondition&) = delete;

    void NotifyOne() { cv_.notify_one(); }
    void NotifyAll() { cv_.notify_all(); }

    // Waits with lock held until done() holds (true) or the deadline passes
    // (false); the result is read under the lock. The lock may be released and
    // taken again on the way, like any condition wait.
    template <class Done>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, OSDeadline deadline, Done done)
    {
        if (deadline.IsInfinite()) {
            while (!done())
                cv_.wait(lock);
            return true;
        }
        for (;;) {
            if (done())
                return true;
            if (deadline.Remaining() <= 0)
                return false;
            // Registering releases the lock for a moment, so done() is read
            // again at the top once the registration has ended.
            Registration registration(*this, lock);
            while (!done() && deadline.Remaining() > 0)
                WaitStep(lock, deadline.Remaining());
        }
    }

    // Entry of the list of timed waits that a clock change wakes (used by
    // WaitUntil only).
    class Registration {
    public:
        Registration(OSClockCondition& condition, std::unique_lock<std::mutex>& lock);
        ~Registration() { End(); }
        void End();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        // Walks the list and wakes each wait.
        friend void OSNotifyClockChanged();

        OSClockCondition& condition_;
        std::unique_lock<std::mutex>& lock_;
        std::mutex* mutex_;
        Registration* previous_ = nullptr;
        Registration* next_ = nullptr;
        bool listed_ = false;
    };

private:
    void WaitStep(std::unique_lock<std::mutex>& lock, int32_t milliseconds);

    std::condition_variable cv_;
};

// Blocks the calling thread for a number of milliseconds of the platform clock.
void OSSleep(uint32_t milliseconds);
