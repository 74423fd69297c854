#pragma once
// The decoder's bit reader: most significant bit first, 64-bit buffer.
//
// The buffer holds the next `bits` bits of the block at its top end (at most
// 63); below them it holds only zeros or the bits that follow in the block.
// Before a read it is topped up with whole bytes: with one eight-byte load
// while the block has eight more bytes, else byte by byte whenever fewer
// than 32 bits are left. Bytes past the end of the input read as 0, so a short block
// decodes as if padded with zeros; the reader never touches memory outside
// [read, end).
#include <cstdint>
#include <cstring>

struct TXCBitReader {
    uint64_t buffer = 0;
    int32_t bits = 0;              // valid bits, at the top end of buffer
    const uint8_t* read = nullptr;
    const uint8_t* end = nullptr;
    uint32_t bytesConsumed = 0;    // bytes taken from the input
    uint32_t bytesPastEnd = 0;     // zero bytes supplied beyond the input

    // Bits a read of a field or a codeword may ask for after Fill.
    static constexpr int32_t kAvailableAfterFill = 32;

    // Starts over at the first byte of [data, data + length); null reads as zeros.
    void Start(const uint8_t* data, uint32_t length)
    {
        buffer = 0;
        bits = 0;
        read = data;
        end = data == nullptr ? nullptr : data + length;
        bytesConsumed = 0;
        bytesPastEnd = 0;
    }

    // Makes at least kAvailableAfterFill bits available. While the block has
    // eight more bytes it tops the buffer up on every call, without a branch
    // on how many bits are left; near the end, byte by byte when needed.
    void Fill()
    {
        if (end - read >= 8) {
            uint64_t word;
            std::memcpy(&word, read, 8);
            word = __builtin_bswap64(word);
            buffer |= word >> bits;
            const int32_t taken = (63 - bits) >> 3;
            read += taken;
            bytesConsumed += uint32_t(taken);
            bits += 8 * taken;
            return;
        }
        if (bits < kAvailableAfterFill)
            RefillBytes();
    }

    void RefillBytes()
    {
        while (bits <= 55) {
            uint64_t byte = 0;
            if (read != end) {
                byte = *read++;
                ++bytesConsumed;
            } else {
                ++bytesPastEnd;
            }
            buffer |= byte << (56 - bits);
            bits += 8;
        }
    }

    // The next n bits (1 to 32) without consuming them; Fill must have run.
    uint32_t Top(int32_t n) const { return uint32_t(buffer >> (64 - n)); }

    // The s bits (1 to 32) that follow the next n bits; Fill must have run.
    uint32_t TopAfter(int32_t n, int32_t s) const { return uint32_t((buffer << n) >> (64 - s)); }

    // Consumes n bits (at most the number available).
    void Skip(int32_t n)
    {
        buffer <<= n;
        bits -= n;
    }

    // The next n bits (0 to 16) without consuming them.
    uint32_t Peek(int32_t n)
    {
        Fill();
        return n == 0 ? 0u : Top(n);
    }

    // Reads an n-bit field, n from 0 to 16.
    uint32_t Read(int32_t n)
    {
        const uint32_t value = Peek(n);
        Skip(n);
        return value;
    }

    // Ends a frame that another frame of the same input follows: keeps only
    // whole bytes, dropping the rest of the byte being read.
    void KeepWholeBytes() { Skip(bits & 7); }
};
