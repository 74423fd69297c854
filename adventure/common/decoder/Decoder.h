#pragma once
// The transform-coded sound decoder: compressed frames in, 16-bit PCM out.
//
// A stream is a sequence of frames of 1024 samples per channel. One decoder
// serves one stream; its overlap history ties each frame to the one before,
// so frames are decoded in order. A decoder is used by one thread at a time.
//
//   TXCFormat format{2, 22050, 0, 0};
//   TXCDecoder* decoder = nullptr;
//   if (TXCDecoderCreate(&decoder, &format) != kTXCResultOk) ...  // decoder stays null
//   TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
//   uint32_t bytes = sizeof pcm;
//   TXCDecoderDecode(decoder, 1, block, blockLength, pcm, &bytes, &params, nullptr);
//   TXCDecoderFree(decoder);
#include <cstdint>

struct TXCDecoder;

enum TXCResult : int32_t {
    kTXCResultOk = 0,
    kTXCResultNoMemory = 17,      // an allocation failed while creating
    kTXCResultBadFormat = 18,     // missing format or arguments, unsupported rate or channel count
    kTXCResultBadFrame = 19,      // a frame could not be parsed; its output is silence
    kTXCResultUnsupported = 20,   // a creation or decode flag asks for a feature this decoder lacks
    kTXCResultOutputTooSmall = 21 // the output cannot hold the next frame
};

// Creation flags.
enum : uint32_t {
    kTXCCreatePrediction = 1u << 0,   // prediction syntax: not supported
    kTXCCreateStreamMode = 1u << 2,   // stream mode with sync search: not supported
    kTXCCreateDescramble = 1u << 4,   // byte de-scrambling: not supported
};

// Decode flags.
enum : uint32_t {
    kTXCDecodeMix = 1u << 0,            // stereo: send the sum channel to both outputs
    kTXCDecodeNoConcealment = 1u << 1,  // must be set: loss concealment is not supported
    kTXCDecodeConcealmentSlotMask = 3u << 2,
};

struct TXCFormat {
    uint16_t channelCount;      // 1 or 2
    uint32_t sampleRate;        // 8000, 11025, 16000, 22050, 32000 or 44100
    uint32_t creationFlags;     // must be 0
    uint32_t samplesPerFrame;   // written by TXCDecoderCreate: 1024
};

struct TXCDecodeParams {
    uint32_t decodeFlags;
    uint32_t streamRingUnit;          // stream mode only (unused)
    uint32_t bufferingThresholdUnit;  // stream mode only (unused)
    uint32_t descramblingWord;        // de-scrambling only (unused)
};

// Stream mode only; this decoder leaves it untouched.
struct TXCDecodeStats {
    uint32_t bytesBuffered;
    uint32_t bytesConsumed;
};

// Samples per channel and frame.
constexpr int32_t kTXCSamplesPerFrame = 1024;

// Makes a decoder for the format. On success *decoder is the new decoder and
// the result is kTXCResultOk; on any failure *decoder is null and nothing
// stays allocated. The format's samplesPerFrame is set to 1024 whenever a
// format is given.
TXCResult TXCDecoderCreate(TXCDecoder** decoder, TXCFormat* format);

// Decodes up to frames frames from the block input[0, inputLength) into
// output as interleaved 16-bit samples (native byte order). *outputBytes holds
// the output's capacity in bytes on entry and the bytes written on return. A
// null input marks a lost frame and gives one frame of silence. A frame that
// cannot be parsed is written as silence and ends the call with
// kTXCResultBadFrame. A block shorter than its frames reads as if followed by
// zero bytes. Every call starts at the first byte of its block.
TXCResult TXCDecoderDecode(TXCDecoder* decoder, uint32_t frames, const uint8_t* input, uint32_t inputLength,
                           int16_t* output, uint32_t* outputBytes, const TXCDecodeParams* params,
                           TXCDecodeStats* stats);

// Frees the decoder and all its buffers; null is ignored.
void TXCDecoderFree(TXCDecoder* decoder);

// Where diagnostic lines go (standard error by default; null silences them).
void TXCSetDebugOutput(void (*sink)(const char* text));
