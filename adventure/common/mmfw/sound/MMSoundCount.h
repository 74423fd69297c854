#pragma once
// A counted state of the sound classes (pause, mute): only the change from
// 0 to 1 and the change back act, and leaving a state that was never entered
// does nothing.
#include <cstdint>

class MMSoundCount {
public:
    explicit MMSoundCount(int32_t count = 0) : count_(count) {}

    // True when the count went from 0 to 1.
    bool Enter() { return ++count_ == 1; }
    // True when the count went from 1 to 0.
    bool Leave()
    {
        if (count_ <= 0)
            return false;
        return --count_ == 0;
    }
    int32_t Get() const { return count_; }

private:
    int32_t count_;
};
