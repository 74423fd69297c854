#pragma once
// The decoder's bit reader: most significant bit first, 32-bit buffer.
//
// Whenever 16 or fewer bits are left before a read, the next two input bytes
// are appended (buffer = buffer << 16 | byte0 << 8 | byte1). Bytes past the end
// of the input read as 0, so a short block decodes as if padded with zeros;
// the reader never touches memory outside [read, end).
#include <cstdint>

struct TXCBitReader {
    uint32_t buffer = 0;
    int32_t bits = 0;              // valid bits, in the low end of buffer
    const uint8_t* read = nullptr;
    const uint8_t* end = nullptr;
    uint32_t bytesConsumed = 0;    // bytes taken from the input
    uint32_t bytesPastEnd = 0;     // zero bytes supplied beyond the input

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

    uint32_t NextByte()
    {
        if (read != end) {
            ++bytesConsumed;
            return *read++;
        }
        ++bytesPastEnd;
        return 0;
    }

    void Refill()
    {
        if (bits <= 16) {
            const uint32_t byte0 = NextByte();
            const uint32_t byte1 = NextByte();
            buffer = (buffer << 16) | (byte0 << 8) | byte1;
            bits += 16;
        }
    }

    // The next n bits (0 to 16) without consuming them.
    uint32_t Peek(int32_t n)
    {
        Refill();
        if (n == 0)
            return 0;
        return (buffer >> (bits - n)) & ((1u << n) - 1u);
    }

    // Consumes n bits (at most the number Peek made available).
    void Skip(int32_t n) { bits -= n; }

    // Reads an n-bit field, n from 0 to 16.
    uint32_t Read(int32_t n)
    {
        const uint32_t value = Peek(n);
        bits -= n;
        return value;
    }

    // Ends a frame that another frame of the same input follows: keeps only
    // whole bytes, dropping the rest of the byte being read.
    void KeepWholeBytes() { bits &= ~7; }
};
