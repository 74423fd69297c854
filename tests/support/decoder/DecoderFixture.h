#pragma once
// Shared helpers of the decoder tests: a decoder that is freed at the end of
// the test, and parsing of one frame straight from bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decoder/Decoder.h"
#include "decoder/DecoderContext.h"
#include "decoder/Simd.h"

class ScopedDecoder {
public:
    ScopedDecoder(uint32_t rate, uint16_t channels)
    {
        TXCFormat format{channels, rate, 0, 0};
        result_ = TXCDecoderCreate(&decoder_, &format);
    }
    ~ScopedDecoder() { TXCDecoderFree(decoder_); }
    ScopedDecoder(const ScopedDecoder&) = delete;
    ScopedDecoder& operator=(const ScopedDecoder&) = delete;

    TXCDecoder* get() const { return decoder_; }
    TXCDecoder* operator->() const { return decoder_; }
    TXCResult result() const { return result_; }

    // Parses one frame of bytes with the decoder's own reader.
    TXCFrameError Parse(const std::vector<uint8_t>& bytes)
    {
        decoder_->reader.Start(bytes.data(), uint32_t(bytes.size()));
        return TXCParseFrame(decoder_);
    }

    // Decodes frames from bytes with decode flags; returns the result and
    // fills pcm with what was written.
    TXCResult Decode(const std::vector<uint8_t>* bytes, uint32_t frames, uint32_t flags, std::vector<int16_t>& pcm,
                     uint32_t capacityBytes = 0)
    {
        const uint32_t perFrame = decoder_->bytesPerFrame;
        if (capacityBytes == 0)
            capacityBytes = perFrame * frames;
        pcm.assign(capacityBytes / 2 + 1, int16_t(0x5555));
        uint32_t written = capacityBytes;
        TXCDecodeParams params{flags, 0, 0, 0};
        const TXCResult result =
            TXCDecoderDecode(decoder_, frames, bytes == nullptr ? nullptr : bytes->data(),
                             bytes == nullptr ? 0u : uint32_t(bytes->size()), pcm.data(), &written, &params, nullptr);
        EXPECT_EQ(pcm.back(), int16_t(0x5555)) << "wrote past the given capacity";
        pcm.resize(written / 2);
        return result;
    }

private:
    TXCDecoder* decoder_ = nullptr;
    TXCResult result_ = kTXCResultOk;
};

// Silences the decoder's diagnostic lines for the lifetime of a test.
class QuietDebugOutput {
public:
    QuietDebugOutput() { TXCSetDebugOutput(&Record); last_ = nullptr; }
    ~QuietDebugOutput() { TXCSetDebugOutput(nullptr); }
    static const char* Last() { return last_; }

private:
    static void Record(const char* text) { last_ = text; }
    static inline const char* last_ = nullptr;
};

// Limits the decoder's vector paths (Simd.h) for the lifetime of a test, then
// goes back to the best the processor has.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(TXCSimd level) { used_ = TXCLimitSimdLevel(level); }
    ~ScopedSimdLevel() { TXCLimitSimdLevel(TXCSimd::Avx2); }
    ScopedSimdLevel(const ScopedSimdLevel&) = delete;
    ScopedSimdLevel& operator=(const ScopedSimdLevel&) = delete;
    TXCSimd used() const { return used_; }

private:
    TXCSimd used_;
};

// Every vector level, plain C++ first.
inline const TXCSimd kTXCSimdLevels[] = {TXCSimd::None, TXCSimd::Sse2, TXCSimd::Avx2};
