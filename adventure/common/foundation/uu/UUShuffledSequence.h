#pragma once
// Hands out the values of [first, end) in random rounds: each round gives
// every value once, and a new round never starts with the value that ended
// the one before. The state is part of save files.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUStream.h"
#include "foundation/uu/UUVector.h"

class UUShuffledSequence : public ALObject {
public:
    // [0, n), not started.
    explicit UUShuffledSequence(int32_t n = 0);
    UUShuffledSequence(int32_t first, int32_t end);

    // A new range; the sequence is not started.
    void SetRange(int32_t first, int32_t end);
    // The next value. An empty range (end <= first) has none and gives
    // first.
    int32_t Next();

    // The stored form: n + 6 32-bit values (n, first, end, position, last
    // value, started, then the n values of the round's order). Read fails,
    // leaving the sequence unchanged, on a read error and on a form that does
    // not describe a sequence (a count beyond what the reader holds, a range
    // whose end lies before its first value or that holds more than 2^20
    // values, a started sequence whose position lies outside the order or
    // whose order holds a value outside the range).
    bool Read(UUReader& reader);
    bool Write(UUWriter& writer) const;

    int32_t GetFirst() const { return first_; }
    int32_t GetEnd() const { return end_; }
    int32_t GetLastValue() const { return lastValue_; }
    bool IsStarted() const { return started_; }
    const UUVector<int32_t>& GetOrder() const { return order_; }

private:
    void Refill();
    void Shuffle();

    UUVector<int32_t> order_;
    int32_t first_ = 0;
    int32_t end_ = 0;
    int32_t position_ = 0;
    int32_t lastValue_ = 0;
    bool started_ = false;
};
