#pragma once
// Byte sources of streamed sound and film data.
//
// A UUBufferedInput exposes its buffered bytes directly: Peek offers a
// contiguous run at the read position, Consume takes part of it, Fill waits
// for more. A UUInputStream delivers n bytes into the caller's buffer,
// possibly converting them; the sound channels read from it.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUOwned.h"

// Error numbers reported by inputs (system numbers, 0 = none).
enum : int32_t {
    UUInputErrorNone = 0,
    UUInputErrorInvalidData = 13, // compressed data that does not decode
    UUInputErrorEndOfFile = 38,   // the data ended before its stated length
};

class UUBufferedInput : public ALObject {
public:
    virtual ~UUBufferedInput() = default;
    // Run before the input is deleted.
    virtual void Detach() {}
    virtual bool IsBigEndian() const = 0;
    virtual bool AtEnd() const = 0;
    virtual int32_t GetPosition() const = 0;
    // Moves the read position (clamped to the end); returns the position reached.
    virtual int32_t Seek(int32_t position) = 0;
    // Obtains more data now, waiting if needed.
    virtual void Fill() {}
    // The number of bytes available contiguously at the read position (0 when
    // none yet); *data points at them.
    virtual int32_t Peek(const uint8_t** data) = 0;
    virtual void Consume(int32_t n) = 0;
    // The first error met while obtaining data (0 = none). An input with an
    // error offers no more data, so readers stop instead of waiting for ever.
    virtual int32_t GetError() const { return UUInputErrorNone; }
};

class UUInputStream : public ALObject {
public:
    virtual ~UUInputStream() = default;
    virtual bool AtEnd() const = 0;
    virtual bool IsBigEndian() const = 0;
    virtual int32_t GetPosition() const = 0;
    // Returns the position reached.
    virtual int32_t Seek(int32_t position) = 0;
    // Delivers up to n bytes; fewer only at the end, on an error, or without
    // wait when nothing was buffered. Returns the bytes delivered.
    virtual int32_t Read(void* buffer, int32_t n, bool wait) = 0;
    // The first error met (0 = none).
    virtual int32_t GetError() const { return UUInputErrorNone; }
};

// A block of bytes in memory (not owned), offered whole from the read
// position: a sound held in its cache entry.
class UUBufferedInputFromMemory : public UUBufferedInput {
public:
    // A negative size, or no data, is taken as an empty block.
    UUBufferedInputFromMemory(const void* data, int32_t size, bool bigEndian = false);

    bool IsBigEndian() const override { return bigEndian_; }
    bool AtEnd() const override { return position_ >= size_; }
    int32_t GetPosition() const override { return position_; }
    // min(position, size); a negative position is taken as 0.
    int32_t Seek(int32_t position) override;
    int32_t Peek(const uint8_t** data) override;
    // Never past the end.
    void Consume(int32_t n) override;

private:
    const uint8_t* data_;
    int32_t size_;
    bool bigEndian_;
    int32_t position_ = 0;
};

// Plain copy of a buffered input's bytes.
class UUInputFromBufferedInput : public UUInputStream {
public:
    explicit UUInputFromBufferedInput(UUOwned<UUBufferedInput> source);
    ~UUInputFromBufferedInput() override = default;

    bool AtEnd() const override { return source_->AtEnd(); }
    bool IsBigEndian() const override { return source_->IsBigEndian(); }
    int32_t GetPosition() const override { return source_->GetPosition(); }
    int32_t Seek(int32_t position) override { return source_->Seek(position); }
    int32_t Read(void* buffer, int32_t n, bool wait) override;
    int32_t GetError() const override;

protected:
    // Hands the source's runs to take(run, length), which returns how many
    // of the bytes it used (they are consumed), while wanted() is true. Stops
    // at the end, on an error, or (without wait) when nothing is buffered.
    template <class Wanted, class Take>
    void ForEachRun(bool wait, Wanted wanted, Take take);

    UUBufferedInput* Source() const { return source_.Get(); }
    // An error of the stream itself (the source's errors are reported too).
    void SetError(int32_t error)
    {
        if (error_ == UUInputErrorNone)
            error_ = error;
    }

private:
    UUOwned<UUBufferedInput> source_;
    int32_t error_ = UUInputErrorNone;
};

// 16-bit samples of big-endian data, swapped to the machine's order. A word
// split between two runs of the source is joined (its first byte is held
// until the next run comes); a lone byte at the end of the data ends the
// stream with error 38.
class UUSwapWordsFromBufferedInput : public UUInputFromBufferedInput {
public:
    using UUInputFromBufferedInput::UUInputFromBufferedInput;
    // Not counting a byte held for the next word.
    int32_t GetPosition() const override { return Source()->GetPosition() - (holding_ ? 1 : 0); }
    // Drops a held byte.
    int32_t Seek(int32_t position) override;
    int32_t Read(void* buffer, int32_t n, bool wait) override;

private:
    uint8_t held_ = 0;
    bool holding_ = false;
};

template <class Wanted, class Take>
void UUInputFromBufferedInput::ForEachRun(bool wait, Wanted wanted, Take take)
{
    UUBufferedInput* source = source_.Get();
    while (wanted() && !source->AtEnd() && source->GetError() == UUInputErrorNone) {
        const uint8_t* run = nullptr;
        const int32_t k = source->Peek(&run);
        if (k > 0) {
            const int32_t used = take(run, k);
            if (used <= 0)
                return;
            source->Consume(used);
            continue;
        }
        if (!wait)
            return;
        source->Fill();
        // A fill that brought nothing and left no error cannot go on: the
        // source is at its end or broken.
        if (source->Peek(&run) <= 0 && !source->AtEnd() && source->GetError() == UUInputErrorNone) {
            SetError(UUInputErrorEndOfFile);
            return;
        }
    }
}
