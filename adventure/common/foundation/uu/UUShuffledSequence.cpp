/*
 * Keeps the current round as a shuffled array and walks it with position_. Next rebuilds and
 * reshuffles the array when the sequence is not started or the round is used up, drawing from
 * UUGlobalRandom and so moving that shared generator on. Read and Write exchange this state with a
 * stream in one fixed field order.
 */
#include "foundation/uu/UUShuffledSequence.h"

#include "foundation/uu/UURandom.h"
#include "platform/OSError.h"

namespace {
constexpr int32_t kFieldCount = 5;
// Largest order the stored form may describe.
constexpr int32_t kMaxStoredCount = (INT32_MAX / 4) - 6;
// Largest range a stored form may give: a range is refilled into memory, so
// a damaged form must not ask for more than this.
constexpr int64_t kMaxStoredRange = int64_t{1} << 20;
// Largest range at all.
constexpr int64_t kMaxRange = INT32_MAX / 8;
} // namespace

UUShuffledSequence::UUShuffledSequence(int32_t n) : end_(n > 0 ? n : 0) {}

UUShuffledSequence::UUShuffledSequence(int32_t first, int32_t end)
{
    SetRange(first, end);
}

void UUShuffledSequence::SetRange(int32_t first, int32_t end)
{
    first_ = first;
    end_ = end > first ? end : first;
    // order_ keeps its old values until Next refills it. With started_ false the old last value is
    // not compared, so the new range may begin with it.
    started_ = false;
}

void UUShuffledSequence::Refill()
{
    int64_t wanted = static_cast<int64_t>(end_) - first_;
    if (wanted > kMaxRange)
        wanted = kMaxRange;
    const auto size = static_cast<int32_t>(wanted > 0 ? wanted : 0);
    // A started sequence of unchanged size keeps its values and shuffles the previous order
    // further. After SetRange they must be rewritten even when the size is the same, since the
    // values differ.
    const bool resized = order_.GetCount() != size;
    order_.Resize(size);
    if (resized || !started_)
        for (int32_t i = 0; i < size; ++i)
            order_[i] = first_ + i;
}

void UUShuffledSequence::Shuffle()
{
    const int32_t size = order_.GetCount();
    if (size == 0)
        return;
    for (int32_t p = 0; p < size; ++p) {
        const int32_t k = UUGlobalRandom.Range(0, size - 1);
        const int32_t t = order_[p];
        order_[p] = order_[k];
        order_[k] = t;
    }
    // With last value 3, the order 3 1 2 becomes 2 1 3. A range of one value still repeats it.
    if (started_ && order_[0] == lastValue_) {
        order_[0] = order_[size - 1];
        order_[size - 1] = lastValue_;
    }
}

int32_t UUShuffledSequence::Next()
{
    if (started_) {
        ++position_;
        if (position_ >= order_.GetCount() || position_ < 0) {
            Refill();
            Shuffle();
            position_ = 0;
        }
    } else {
        Refill();
        Shuffle();
        position_ = 0;
    }
    if (order_.GetCount() == 0) {
        // Nothing to hand out; the sequence stays where it was.
        started_ = false;
        return first_;
    }
    started_ = true;
    lastValue_ = order_[position_];
    return lastValue_;
}

bool UUShuffledSequence::Read(UUReader& reader)
{
    int32_t n = 0;
    if (!reader.ReadLong(n))
        return false;
    // The upper limit keeps the byte size of the whole form within 32 bits. CheckRemaining also
    // passes when the reader cannot tell how much is left.
    if (n < 0 || n > kMaxStoredCount || !reader.CheckRemaining(static_cast<int64_t>(n + kFieldCount) * 4)) {
        if (reader.GetError() == 0)
            reader.SetError(UUStreamErrorShortRead);
        return false;
    }
    int32_t fields[kFieldCount];
    if (!reader.ReadLongs(fields, kFieldCount))
        return false;
    UUVector<int32_t> order;
    constexpr int32_t kChunk = 1024;
    // Growing by at most 1024 values at a time lets the array follow the data that really arrives,
    // even when the remaining size is unknown.
    for (int32_t done = 0; done < n;) {
        const int32_t chunk = n - done < kChunk ? n - done : kChunk;
        order.Resize(done + chunk);
        if (!reader.ReadLongs(order.Begin() + done, chunk))
            return false;
        done += chunk;
    }
    const int32_t first = fields[0];
    const int32_t end = fields[1];
    const int32_t position = fields[2];
    const int32_t started = fields[4];
    if (end < first || static_cast<int64_t>(end) - first > kMaxStoredRange || (started != 0 && started != 1) ||
        (started == 1 && (position < 0 || position >= n))) {
        reader.SetError(OSErrorInvalidData);
        return false;
    }
    // The round in progress hands out the stored values: each must be one of
    // the range (callers use them as indices).
    if (started == 1) {
        // A form that is not started needs no such check, because Next rewrites the order before
        // using it.
        for (int32_t value : order) {
            if (value < first || value >= end) {
                reader.SetError(OSErrorInvalidData);
                return false;
            }
        }
    }
    // Members change only from here on, after every check, so a failed Read leaves the sequence as
    // it was.
    order_.Swap(order);
    first_ = first;
    end_ = end;
    position_ = position;
    lastValue_ = fields[3];
    started_ = started == 1;
    return true;
}

bool UUShuffledSequence::Write(UUWriter& writer) const
{
    const int32_t n = order_.GetCount();
    UUVector<int32_t> block;
    block.Reserve(n + 6);
    // Read takes the fields by index, so this order must match its own.
    for (int32_t v : {n, first_, end_, position_, lastValue_, started_ ? 1 : 0})
        block.PushBack(v);
    for (int32_t v : order_)
        block.PushBack(v);
    return writer.WriteLongs(block.Begin(), block.GetCount());
}
