/*
 * Turns a block-compressed sound into 16-bit samples on demand, drawing the compressed bytes from
 * a buffered source. A block decodes to 2048 bytes in mono or 4096 in stereo, but its compressed
 * size varies, so the constructor checks the size table, Seek adds up its entries to find a block,
 * and Read takes the next block's size from it. Between calls the position is decodedPosition_
 * plus skipBytes_. Blocks that cannot be decoded become silence of the same length, so the timing
 * of the sound holds.
 */
#include "foundation/uu/UUTXC.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "decoder/Decoder.h"

namespace UUTXC {

namespace {

int32_t CreateDecoder(TXCDecoder** decoder, TXCFormat* format)
{
    return TXCDecoderCreate(decoder, format);
}

int32_t DecodeFrames(TXCDecoder* decoder, uint32_t frames, const uint8_t* input, uint32_t inputLength,
                     int16_t* output, uint32_t* outputBytes, const TXCDecodeParams* params, TXCDecodeStats* stats)
{
    return TXCDecoderDecode(decoder, frames, input, inputLength, output, outputBytes, params, stats);
}

constexpr DecoderCalls kDefaultCalls{&CreateDecoder, &DecodeFrames, &TXCDecoderFree};

// Takes 64-bit values so that sums of block sizes can be bounded before they are narrowed; lo and
// hi must themselves fit in 32 bits.
int32_t Clamp(int64_t v, int64_t lo, int64_t hi)
{
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

} // namespace

const DecoderCalls& DefaultDecoderCalls()
{
    return kDefaultCalls;
}

DecompressFromBufferedInput::DecompressFromBufferedInput(UUOwned<UUBufferedInput> source, int32_t rateCode,
                                                         bool stereo, int32_t totalBytes, const uint16_t* blockSizes,
                                                         int32_t blockCount, int32_t compressedBytes,
                                                         const DecoderCalls& calls)
    : UUInputFromBufferedInput(std::move(source)),
      calls_(calls),
      totalBytes_(totalBytes > 0 ? totalBytes : 0),
      blockSizes_(blockSizes),
      blockCount_(blockSizes != nullptr && blockCount > 0 ? blockCount : 0),
      lastBlockSize_(0),
      blockBytes_(stereo ? 4096 : 2048),
      blockReadPos_(stereo ? 4096 : 2048)
{
    // The table must cover every whole block of the sound, and the listed
    // blocks must fit in the compressed data.
    const int32_t wholeBlocks = totalBytes_ / blockBytes_;
    int64_t listed = 0;
    // One entry beyond the whole blocks may describe a partial last block; entries after that are
    // ignored.
    for (int32_t i = 0; i < blockCount_ && i < wholeBlocks + 1; ++i)
        listed += blockSizes_[i];
    if (blockCount_ < wholeBlocks || (compressedBytes >= 0 && listed > compressedBytes)) {
        SetError(UUInputErrorInvalidData);
        // With a length of 0, Seek clamps every position to 0.
        totalBytes_ = 0;
        return;
    }
    blockCount_ = blockCount_ > wholeBlocks + 1 ? wholeBlocks + 1 : blockCount_;
    // When the table leaves out the partial last block, its size is whatever the listed blocks
    // leave over. A mono sound of 5000 bytes has two whole blocks and 904 bytes more; with listed
    // sizes 300 and 310 and 800 compressed bytes, the last block gets 190. A negative
    // compressedBytes means the total is not known, and the size stays 0.
    if (totalBytes_ % blockBytes_ != 0 && blockCount_ == wholeBlocks && compressedBytes >= 0)
        lastBlockSize_ = Clamp(compressedBytes - listed, 0, kMaxBlockBytes);

    compressedBuffer_ = static_cast<uint8_t*>(ALNew(kMaxBlockBytes, ALApplicationAllocator.load(), false));
    TXCFormat format{static_cast<uint16_t>(stereo ? 2 : 1),
                     rateCode == 0 ? 11025u : rateCode == 1 ? 22050u : 44100u, 0, 0};
    TXCDecoder* decoder = nullptr;
    const int32_t result = calls_.create != nullptr ? calls_.create(&decoder, &format) : kTXCResultNoMemory;
    if (result == kTXCResultOk && compressedBuffer_ != nullptr) {
        decoder_ = decoder;
    } else {
        // A decoder may exist even here, when only the buffer allocation failed.
        if (decoder != nullptr && calls_.free != nullptr)
            calls_.free(decoder);
        // Without a decoder the sound plays as silence.
        SetError(UUInputErrorInvalidData);
    }
}

DecompressFromBufferedInput::~DecompressFromBufferedInput()
{
    if (decoder_ != nullptr)
        calls_.free(decoder_);
    ALDelete(compressedBuffer_);
}

int32_t DecompressFromBufferedInput::BlockSize(int32_t i) const
{
    if (i >= 0 && i < blockCount_)
        return blockSizes_[i];
    // Index blockCount_ is the block just after the table, the one whose size the constructor
    // worked out.
    return i == blockCount_ ? lastBlockSize_ : 0;
}

int32_t DecompressFromBufferedInput::Seek(int32_t position)
{
    position = Clamp(position, 0, totalBytes_);
    // Already there: the decoded block and any gathered bytes stay usable.
    if (position == decodedPosition_ + skipBytes_)
        return position;
    const int32_t block = position / blockBytes_;
    // A table of up to a million 16-bit sizes can add up past 32 bits; the
    // source stops at its end in any case.
    int64_t offset = 0;
    for (int32_t i = 0; i < block; ++i)
        offset += BlockSize(i);
    Source()->Seek(Clamp(offset, 0, INT32_MAX));
    // A read position at the block's end marks the block buffer as empty, so the next Read decodes
    // afresh. Bytes gathered for the old block are dropped, as they belong to another place in the
    // source.
    blockReadPos_ = blockBytes_;
    gathered_ = 0;
    decodedPosition_ = block * blockBytes_;
    // Decoding can only start at a block, so the rest is skipped afterwards. In stereo, position
    // 10000 gives block 2, decodedPosition_ 8192 and skipBytes_ 1808.
    skipBytes_ = position - decodedPosition_;
    return position;
}

void DecompressFromBufferedInput::DecodeBlock(const uint8_t* data, int32_t s, int16_t* out)
{
    uint32_t outputBytes = static_cast<uint32_t>(blockBytes_);
    const TXCDecodeParams params{kTXCDecodeNoConcealment, 0, 0, 0};
    // Starts as a failure, so that a missing decoder ends in the silence below.
    int32_t result = kTXCResultBadFrame;
    if (decoder_ != nullptr)
        result = calls_.decode(decoder_, 1, data, static_cast<uint32_t>(s), out, &outputBytes, &params, nullptr);
    // A result shorter than a block counts as failed too, since the rest of out would hold stale
    // samples.
    if (result != kTXCResultOk || outputBytes != static_cast<uint32_t>(blockBytes_)) {
        std::memset(out, 0, static_cast<std::size_t>(blockBytes_));
        SetError(UUInputErrorInvalidData);
    }
}

int32_t DecompressFromBufferedInput::Read(void* buffer, int32_t n, bool wait)
{
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    UUBufferedInput* source = Source();
    while (delivered < n && !AtEnd()) {
        const int32_t endOfSound = totalBytes_ - decodedPosition_;
        // 1. Deliver what the block buffer still holds.
        if (blockReadPos_ < blockBytes_) {
            // After a Seek the first part of the fresh block is passed over. The loop then starts
            // again because endOfSound was worked out from the old position.
            if (skipBytes_ != 0) {
                decodedPosition_ += skipBytes_;
                blockReadPos_ += skipBytes_;
                skipBytes_ = 0;
                continue;
            }
            int32_t take = blockBytes_ - blockReadPos_;
            take = take < n - delivered ? take : n - delivered;
            // The last block decodes to full length, but only the part inside the sound is
            // delivered: 904 of 2048 bytes for a mono sound of 5000.
            take = take < endOfSound ? take : endOfSound;
            std::memcpy(out + delivered, reinterpret_cast<uint8_t*>(blockBuffer_) + blockReadPos_,
                        static_cast<std::size_t>(take));
            delivered += take;
            decodedPosition_ += take;
            blockReadPos_ += take;
            continue;
        }
        // 2. A block must be decoded.
        const int32_t s = BlockSize(decodedPosition_ / blockBytes_);
        // Straight into the caller's buffer only where whole samples fit
        // there, aligned; otherwise through the block buffer.
        const bool aligned = (reinterpret_cast<uintptr_t>(out + delivered) & 1) == 0;
        // A direct decode writes a whole block, so the request and the sound must both have room
        // for one, and no bytes may be waiting to be skipped.
        const bool direct =
            aligned && n - delivered >= blockBytes_ && skipBytes_ == 0 && endOfSound >= blockBytes_;
        int16_t* target = direct ? reinterpret_cast<int16_t*>(out + delivered) : blockBuffer_;
        if (s == 0 || decoder_ == nullptr) {
            // Nothing to decode: the block plays as silence.
            DecodeBlock(nullptr, 0, target);
        } else {
            const uint8_t* run = nullptr;
            int32_t offered = source->GetError() == UUInputErrorNone && !source->AtEnd() ? source->Peek(&run) : 0;
            if (offered <= 0) {
                if (source->GetError() != UUInputErrorNone || source->AtEnd()) {
                    // The compressed data ended early: the rest is silence.
                    SetError(source->GetError() != UUInputErrorNone ? source->GetError() : UUInputErrorEndOfFile);
                    // A block cut off partway is dropped, and silence takes its place.
                    gathered_ = 0;
                    DecodeBlock(nullptr, 0, target);
                } else if (!wait) {
                    // gathered_ and compressedBuffer_ keep the pieces so far, so a later Read
                    // carries on with the same block.
                    break;
                } else {
                    source->Fill();
                    // If filling brought neither data, an error nor the end, trying again could
                    // loop forever, so Read stops with what it has.
                    if (source->Peek(&run) <= 0 && source->GetError() == UUInputErrorNone && !source->AtEnd()) {
                        SetError(UUInputErrorEndOfFile);
                        break;
                    }
                    continue;
                }
            } else if (offered < s || gathered_ > 0) {
                // Gather the block in pieces.
                const int32_t take = s - gathered_ < offered ? s - gathered_ : offered;
                // Once a block is begun in pieces it must be finished here, even if the next run
                // is longer than s. For s = 700 and runs of 500 and 600, the first gives 500 bytes
                // and the second 200; its other 400 stay in the source for the next block.
                std::memcpy(compressedBuffer_ + gathered_, run, static_cast<std::size_t>(take));
                source->Consume(take);
                gathered_ += take;
                if (gathered_ < s)
                    continue;
                gathered_ = 0;
                DecodeBlock(compressedBuffer_, s, target);
            } else {
                // The block is decoded from the run itself without a copy, so it is consumed only
                // afterwards.
                DecodeBlock(run, s, target);
                source->Consume(s);
            }
        }
        // A direct block is already delivered, and blockReadPos_ stays at the end so that the next
        // pass decodes another. Otherwise the next pass delivers from the block buffer.
        if (direct) {
            delivered += blockBytes_;
            decodedPosition_ += blockBytes_;
        } else {
            blockReadPos_ = 0;
        }
    }
    return delivered;
}

} // namespace UUTXC
