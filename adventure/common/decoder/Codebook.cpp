#include "decoder/Codebook.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "decoder/DecoderContext.h"

namespace {

// Depth of the subtree at position, or -1 when it is malformed or deeper
// than kTXCMaxTreeDepth. Offsets are positive, so every walk moves forward.
int32_t SubtreeDepth(const TXCCodeTree& tree, uint32_t position, int32_t level)
{
    if (position >= tree.nodeCount || level > kTXCMaxTreeDepth)
        return -1;
    const uint32_t node = tree.nodes[position];
    if (!TXCIsInternalNode(node))
        return 0;
    const uint32_t offset = node & 0xFFFFu;
    if (node > 0x1FFFFu || offset < 2)
        return -1;
    const int32_t one = SubtreeDepth(tree, position + 1, level + 1);
    const int32_t zero = SubtreeDepth(tree, position + offset, level + 1);
    if (one < 0 || zero < 0)
        return -1;
    return 1 + (one > zero ? one : zero);
}

// The children of an internal node: bit 1 the next node, bit 0 the node
// offset entries on.
uint32_t Child(const TXCCodeTree& tree, uint32_t position, uint32_t bit)
{
    return position + (bit != 0 ? 1u : (tree.nodes[position] & 0xFFFFu));
}

// Entries of the second-level tables below the nodes reached after `left`
// more bits from position (checked tree).
uint32_t SecondLevelEntries(const TXCCodeTree& tree, uint32_t position, int32_t left)
{
    if (!TXCIsInternalNode(tree.nodes[position]))
        return 0;
    if (left == 0)
        return 1u << SubtreeDepth(tree, position, 0);
    return SecondLevelEntries(tree, Child(tree, position, 1), left - 1) +
           SecondLevelEntries(tree, Child(tree, position, 0), left - 1);
}

struct TableFill {
    const TXCCodeTree& tree;
    TXCLookupEntry* entries;
    uint32_t used;  // entries handed out so far (the first level included)
};

// Fills the 2^width entries of one table at `table` for the subtree at
// position: index bits beyond a leaf repeat its entry. `before` is the
// codeword length the table's index starts at. A node still inside the tree
// after width bits (only in the first level) gets a second-level table.
void FillTable(TableFill& fill, uint32_t table, int32_t width, int32_t before, uint32_t position, int32_t used,
               uint32_t prefix)
{
    const uint32_t node = fill.tree.nodes[position];
    if (!TXCIsInternalNode(node) || used == width) {
        TXCLookupEntry entry;
        if (!TXCIsInternalNode(node)) {
            entry = node | (uint32_t(before + used) << 16);
        } else {
            const int32_t subBits = SubtreeDepth(fill.tree, position, 0);
            const uint32_t sub = fill.used;
            fill.used += 1u << subBits;
            FillTable(fill, sub, subBits, before + used, position, 0, 0);
            entry = 0x80000000u | (uint32_t(subBits) << 24) | sub;
        }
        const uint32_t first = prefix << (width - used);
        for (uint32_t i = 0; i < (1u << (width - used)); ++i)
            fill.entries[table + first + i] = entry;
        return;
    }
    FillTable(fill, table, width, before, Child(fill.tree, position, 1), used + 1, (prefix << 1) | 1u);
    FillTable(fill, table, width, before, Child(fill.tree, position, 0), used + 1, prefix << 1);
}

// Checks the tree; on success gives its depth, first-level bits and the
// number of entries of all its tables.
bool MeasureTree(const TXCCodeTree& tree, int32_t& depth, int32_t& lookupBits, uint32_t& entries)
{
    if (tree.nodes == nullptr || tree.nodeCount == 0 || tree.nodeCount > 0xFFFFu)
        return false;
    depth = SubtreeDepth(tree, 0, 0);
    if (depth < 1)
        return false;
    lookupBits = depth < kTXCMaxLookupBits ? depth : kTXCMaxLookupBits;
    if (depth > lookupBits + 16)
        return false;
    entries = (1u << lookupBits) + SecondLevelEntries(tree, 0, lookupBits);
    return true;
}

void FillCodebook(const TXCCodeTree& tree, int32_t depth, int32_t lookupBits, uint32_t entryCount,
                  TXCLookupEntry* entries, TXCCodebook& codebook)
{
    TableFill fill{tree, entries, 1u << lookupBits};
    FillTable(fill, 0, lookupBits, 0, 0, 0, 0);
    codebook.nodes = tree.nodes;
    codebook.nodeCount = tree.nodeCount;
    codebook.depth = depth;
    codebook.lookupBits = lookupBits;
    codebook.lookup = entries;
    codebook.entryCount = entryCount;
}

struct SharedCodebooks {
    TXCCodebook codebooks[kTXCCodeTreeCount];
    uint32_t bytes = 0;
};

std::mutex gSharedLock;
std::atomic<const SharedCodebooks*> gShared{nullptr};

bool BuildShared(SharedCodebooks& shared)
{
    int32_t depth[kTXCCodeTreeCount] = {}, lookupBits[kTXCCodeTreeCount] = {};
    uint32_t entries[kTXCCodeTreeCount] = {}, total = 0;
    for (int32_t number = 1; number < kTXCCodeTreeCount; ++number) {
        if (!MeasureTree(kTXCCodeTrees[number], depth[number], lookupBits[number], entries[number]))
            return false;
        total += entries[number];
    }
    // One block for all sixteen; it lives as long as the process.
    auto* block = static_cast<TXCLookupEntry*>(std::calloc(total, sizeof(TXCLookupEntry)));
    if (block == nullptr)
        return false;
    uint32_t at = 0;
    for (int32_t number = 1; number < kTXCCodeTreeCount; ++number) {
        FillCodebook(kTXCCodeTrees[number], depth[number], lookupBits[number], entries[number], block + at,
                     shared.codebooks[number]);
        at += entries[number];
    }
    shared.bytes = total * uint32_t(sizeof(TXCLookupEntry));
    return true;
}

}  // namespace

bool TXCBuildCodebook(TXCDecoder* decoder, const TXCCodeTree& tree, TXCCodebook& codebook)
{
    codebook = TXCCodebook{};
    int32_t depth = 0, lookupBits = 0;
    uint32_t entryCount = 0;
    if (!MeasureTree(tree, depth, lookupBits, entryCount))
        return false;
    auto* entries = static_cast<TXCLookupEntry*>(TXCDecoderAllocate(decoder, entryCount * sizeof(TXCLookupEntry)));
    if (entries == nullptr)
        return false;
    FillCodebook(tree, depth, lookupBits, entryCount, entries, codebook);
    return true;
}

void TXCFreeCodebook(TXCDecoder* decoder, TXCCodebook& codebook)
{
    TXCDecoderRelease(decoder, codebook.lookup);
    codebook = TXCCodebook{};
}

const TXCCodebook* TXCSharedCodebooks()
{
    const SharedCodebooks* shared = gShared.load(std::memory_order_acquire);
    if (shared == nullptr) {
        std::lock_guard<std::mutex> hold(gSharedLock);
        shared = gShared.load(std::memory_order_relaxed);
        if (shared == nullptr) {
            static SharedCodebooks built;
            if (!BuildShared(built))
                return nullptr;
            shared = &built;
            gShared.store(shared, std::memory_order_release);
        }
    }
    return shared->codebooks;
}

uint32_t TXCSharedCodebookBytes()
{
    const SharedCodebooks* shared = gShared.load(std::memory_order_acquire);
    return shared == nullptr ? 0u : shared->bytes;
}
