#pragma once
// Huffman decoding with the code trees of CodeTables.h: an 8-bit lookup table
// for short codewords, a bit-by-bit walk of the tree for longer ones.
#include <cstdint>

#include "decoder/BitReader.h"
#include "decoder/CodeTables.h"

struct TXCDecoder;

// One lookup entry: bits used, and a leaf value or 0x10000 | node position
// when the walk is still inside the tree after the lookup's bits.
struct TXCLookupEntry {
    uint32_t value;
    uint32_t bits;
};

constexpr int32_t kTXCMaxLookupBits = 8;
constexpr int32_t kTXCMaxTreeDepth = 24;

struct TXCCodebook {
    const uint32_t* nodes = nullptr;
    uint32_t nodeCount = 0;
    int32_t depth = 0;         // longest codeword, bits
    int32_t lookupBits = 0;    // min(depth, 8)
    TXCLookupEntry* lookup = nullptr;  // 2^lookupBits entries
};

// Checks the tree (offsets within the array, every path ends at a leaf,
// depth at most 24 and at most lookup bits + 16) and builds its lookup table.
// Returns false on a bad tree or a failed allocation.
bool TXCBuildCodebook(TXCDecoder* decoder, const TXCCodeTree& tree, TXCCodebook& codebook);
void TXCFreeCodebook(TXCDecoder* decoder, TXCCodebook& codebook);

// Decodes one value. Never fails: a complete tree ends every path at a leaf.
inline uint32_t TXCDecodeValue(TXCBitReader& reader, const TXCCodebook& codebook)
{
    const TXCLookupEntry& entry = codebook.lookup[reader.Peek(codebook.lookupBits)];
    reader.Skip(int32_t(entry.bits));
    if (!TXCIsInternalNode(entry.value))
        return entry.value;
    uint32_t position = entry.value & 0xFFFFu;
    uint32_t node = codebook.nodes[position];
    while (TXCIsInternalNode(node)) {
        position += reader.Read(1) != 0 ? 1u : (node & 0xFFFFu);
        node = codebook.nodes[position];
    }
    return node;
}
