/*
 * Serves bytes from a memory block and copies them into a caller's buffer, either as they are or
 * with the two bytes of each word exchanged. Both Read methods go through ForEachRun, which peeks
 * a run, hands it to the lambda and consumes as many bytes as the lambda returns. The swapping
 * reader can carry an odd byte over to the next run or call, so Seek has to drop it.
 */
#include "foundation/uu/UUBufferedInput.h"

#include <cstring>
#include <utility>

UUBufferedInputFromMemory::UUBufferedInputFromMemory(const void* data, int32_t size, bool bigEndian)
    : data_(static_cast<const uint8_t*>(data)), size_(data != nullptr && size > 0 ? size : 0), bigEndian_(bigEndian)
{
}

int32_t UUBufferedInputFromMemory::Seek(int32_t position)
{
    // Keeps position_ within 0 to size_, so the remainder in Peek and Consume is never negative.
    position_ = position < 0 ? 0 : position < size_ ? position : size_;
    return position_;
}

int32_t UUBufferedInputFromMemory::Peek(const uint8_t** data)
{
    *data = data_ != nullptr ? data_ + position_ : data_;
    return size_ - position_;
}

void UUBufferedInputFromMemory::Consume(int32_t n)
{
    // Comparing with the remainder before adding keeps a huge n from overflowing position_.
    if (n > 0)
        position_ += n < size_ - position_ ? n : size_ - position_;
}

UUInputFromBufferedInput::UUInputFromBufferedInput(UUOwned<UUBufferedInput> source) : source_(std::move(source)) {}

int32_t UUInputFromBufferedInput::GetError() const
{
    return error_ != UUInputErrorNone ? error_ : source_->GetError();
}

int32_t UUInputFromBufferedInput::Read(void* buffer, int32_t n, bool wait)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    if (n <= 0)
        return 0;
    ForEachRun(wait, [&] { return delivered < n; }, [&](const uint8_t* run, int32_t k) {
        const int32_t take = k < n - delivered ? k : n - delivered;
        std::memcpy(out + delivered, run, static_cast<std::size_t>(take));
        delivered += take;
        return take;
    });
    return delivered;
}

int32_t UUSwapWordsFromBufferedInput::Seek(int32_t position)
{
    holding_ = false;
    return UUInputFromBufferedInput::Seek(position);
}

int32_t UUSwapWordsFromBufferedInput::Read(void* buffer, int32_t n, bool wait)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    // Rounding down, 7 to 6, keeps delivered even, so a joined word has room for both bytes.
    n &= ~1;
    if (n <= 0)
        return 0;
    ForEachRun(wait, [&] { return delivered < n; }, [&](const uint8_t* run, int32_t k) {
        int32_t used = 0;
        if (holding_) {
            // The run's first byte ends the word the last run began.
            out[delivered] = run[0];
            out[delivered + 1] = held_;
            holding_ = false;
            delivered += 2;
            used = 1;
        }
        int32_t take = k - used < n - delivered ? k - used : n - delivered;
        take &= ~1; // whole words only
        for (int32_t i = 0; i < take; i += 2) {
            out[delivered + i] = run[used + i + 1];
            out[delivered + i + 1] = run[used + i];
        }
        delivered += take;
        used += take;
        // A run that ends inside a word: its last byte waits for the next.
        if (delivered < n && k - used == 1) {
            // With n = 8 and runs of 5 and 3 bytes, the fifth byte is held and joined with the
            // sixth.
            held_ = run[used];
            holding_ = true;
            used += 1;
        }
        return used;
    });
    // A byte still held before the end is no error: a read without wait may simply have run dry.
    if (holding_ && Source()->AtEnd()) {
        // The data ends inside a word.
        holding_ = false;
        SetError(UUInputErrorEndOfFile);
    }
    return delivered;
}
