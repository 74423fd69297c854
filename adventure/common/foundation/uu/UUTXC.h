#pragma once
// 16-bit PCM from a buffered input of transform-coded blocks. Every block
// decodes to one frame of 1024 samples per channel; a table of 16-bit block
// sizes lets the stream seek by whole blocks.
#include <cstdint>

#include "foundation/uu/UUBufferedInput.h"

struct TXCDecoder;
struct TXCFormat;
struct TXCDecodeParams;
struct TXCDecodeStats;

namespace UUTXC {

// The decoder's entry points; tests put others in their place.
struct DecoderCalls {
    int32_t (*create)(TXCDecoder** decoder, TXCFormat* format);
    int32_t (*decode)(TXCDecoder* decoder, uint32_t frames, const uint8_t* input, uint32_t inputLength,
                      int16_t* output, uint32_t* outputBytes, const TXCDecodeParams* params, TXCDecodeStats* stats);
    void (*free)(TXCDecoder* decoder);
};

// The real decoder.
const DecoderCalls& DefaultDecoderCalls();

// The largest compressed block a 16-bit size can give.
inline constexpr int32_t kMaxBlockBytes = 65535;

class DecompressFromBufferedInput : public UUInputFromBufferedInput {
public:
    // rateCode: 0 = 11025 Hz, 1 = 22050 Hz, any other = 44100 Hz. totalBytes
    // is the decoded length of the sound; blockSizes holds blockCount sizes
    // (not owned), one per whole block of decoded bytes. compressedBytes is
    // the length of the compressed data; a partial last block, which has no
    // table entry, takes what follows the listed blocks.
    DecompressFromBufferedInput(UUOwned<UUBufferedInput> source, int32_t rateCode, bool stereo, int32_t totalBytes,
                                const uint16_t* blockSizes, int32_t blockCount, int32_t compressedBytes,
                                const DecoderCalls& calls = DefaultDecoderCalls());
    ~DecompressFromBufferedInput() override;

    bool AtEnd() const override { return decodedPosition_ + skipBytes_ >= totalBytes_; }
    bool IsBigEndian() const override { return false; }
    int32_t GetPosition() const override { return decodedPosition_ + skipBytes_; }
    int32_t Seek(int32_t position) override;
    int32_t Read(void* buffer, int32_t n, bool wait) override;

    int32_t GetBlockBytes() const { return blockBytes_; }

private:
    // The compressed size of block i (0 when it has none).
    int32_t BlockSize(int32_t i) const;
    // Decodes one block of s bytes into out (blockBytes of room); a failure
    // leaves silence and records the error.
    void DecodeBlock(const uint8_t* data, int32_t s, int16_t* out);

    DecoderCalls calls_;
    TXCDecoder* decoder_ = nullptr;
    int32_t totalBytes_;
    const uint16_t* blockSizes_;
    int32_t blockCount_;      // entries usable from the table
    int32_t lastBlockSize_;   // size of a partial last block, else 0
    int32_t decodedPosition_ = 0;
    int32_t blockBytes_;
    int32_t blockReadPos_;
    int16_t blockBuffer_[2048];
    int32_t skipBytes_ = 0;
    int32_t gathered_ = 0;
    uint8_t* compressedBuffer_ = nullptr;
};

} // namespace UUTXC
