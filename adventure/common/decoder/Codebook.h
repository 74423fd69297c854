#pragma once
// Huffman decoding with the code trees of CodeTables.h, by table at every
// codeword length: a first-level table of min(depth, 8) bits, and for each
// node that is still inside the tree after a table's bits a further table
// indexed by the bits that follow (as many as the deepest codeword below that
// node needs, at most 8). Most codewords cost one lookup, the long ones two
// or three; none walks the tree.
#include <cstdint>

#include "decoder/BitReader.h"
#include "decoder/CodeTables.h"

struct TXCDecoder;

// One table entry, 32 bits:
// - a codeword that ends within the table: bit 31 clear, the leaf value in
//   bits 0-15 and the codeword's whole length in bits 16-20;
// - a node still inside the tree: bit 31 set, the next table's index bits in
//   bits 24-28, the codeword bit its index starts at in bits 19-23 and its
//   first entry in bits 0-18.
using TXCLookupEntry = uint32_t;

constexpr int32_t kTXCMaxLookupBits = 8;
constexpr int32_t kTXCMaxTreeDepth = 24;
// Index bits of a table below the first level.
constexpr int32_t kTXCMaxSubtableBits = 8;

struct TXCCodebook {
    const uint32_t* nodes = nullptr;
    uint32_t nodeCount = 0;
    int32_t depth = 0;         // longest codeword, bits
    int32_t lookupBits = 0;    // min(depth, 8): index bits of the first level
    TXCLookupEntry* lookup = nullptr;  // 2^lookupBits first-level entries, then the tables below
    uint32_t entryCount = 0;
};

// Checks the tree (offsets within the array, every path ends at a leaf,
// depth at most 24 and at most lookup bits + 16) and builds its tables,
// charged to the decoder. Returns false on a bad tree or a failed allocation.
bool TXCBuildCodebook(TXCDecoder* decoder, const TXCCodeTree& tree, TXCCodebook& codebook);
void TXCFreeCodebook(TXCDecoder* decoder, TXCCodebook& codebook);

// The sixteen codebooks of the format (index 0 empty), built once per process
// and shared by every decoder; null when their tables could not be allocated
// (a later call tries again).
const TXCCodebook* TXCSharedCodebooks();

// Bytes the shared codebooks' tables hold.
uint32_t TXCSharedCodebookBytes();

// Decodes one value. Never fails: a complete tree ends every path at a leaf,
// and the bits past the block read as 0.
inline uint32_t TXCDecodeValue(TXCBitReader& reader, const TXCCodebook& codebook)
{
    reader.Fill();
    TXCLookupEntry entry = codebook.lookup[reader.Top(codebook.lookupBits)];
    while (int32_t(entry) < 0)
        entry = codebook.lookup[(entry & 0x7FFFFu) + reader.TopAfter(int32_t(entry >> 19) & 31, int32_t(entry >> 24) & 31)];
    reader.Skip(int32_t(entry >> 16) & 31);
    return entry & 0xFFFFu;
}
