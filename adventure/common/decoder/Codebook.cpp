#include "decoder/Codebook.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "decoder/DecoderContext.h"

namespace {

// The depth of every node's subtree, by one sweep from the end: children
// always lie after their parent (offsets are at least 2), so both are known
// when the parent is reached. A node whose subtree is malformed (an offset
// outside the array or below 2, a value that is neither a leaf nor a node)
// gets -1, and so does every node above it. Returns the root's depth, or -1.
int32_t MeasureDepths(const TXCCodeTree& tree, int8_t* depths)
{
    for (uint32_t i = tree.nodeCount; i-- > 0;) {
        const uint32_t node = tree.nodes[i];
        if (!TXCIsInternalNode(node)) {
            depths[i] = 0;
            continue;
        }
        const uint32_t offset = node & 0xFFFFu;
        depths[i] = -1;
        if (node > 0x1FFFFu || offset < 2 || i + offset >= tree.nodeCount)
            continue;
        const int32_t one = depths[i + 1], zero = depths[i + offset];
        if (one < 0 || zero < 0)
            continue;
        const int32_t depth = 1 + (one > zero ? one : zero);
        depths[i] = int8_t(depth > kTXCMaxTreeDepth ? -1 : depth);
    }
    return depths[0];
}

// The children of an internal node: bit 1 the next node, bit 0 the node
// offset entries on.
uint32_t Child(const TXCCodeTree& tree, uint32_t position, uint32_t bit)
{
    return position + (bit != 0 ? 1u : (tree.nodes[position] & 0xFFFFu));
}

int32_t TableBits(int32_t depth)
{
    return depth < kTXCMaxSubtableBits ? depth : kTXCMaxSubtableBits;
}

struct TableBuild {
    const TXCCodeTree& tree;
    const int8_t* depths;
    TXCLookupEntry* entries;
    uint32_t capacity;
    uint32_t used;  // entries handed out so far
};

bool Table(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position);

// Fills the entries of `table` (index bits `width`, starting at codeword bit
// `before`) that share the first `used` index bits `prefix`, for the subtree
// at position: bits beyond a leaf repeat its entry, and a node still inside
// the tree after `width` bits gets a table of its own. False when the tables
// would pass the capacity (only a tree whose nodes share children can).
bool Fill(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position, int32_t used,
          uint32_t prefix)
{
    const uint32_t node = build.tree.nodes[position];
    if (TXCIsInternalNode(node) && used < width)
        return Fill(build, table, width, before, Child(build.tree, position, 1), used + 1, (prefix << 1) | 1u) &&
               Fill(build, table, width, before, Child(build.tree, position, 0), used + 1, prefix << 1);
    TXCLookupEntry entry;
    if (!TXCIsInternalNode(node)) {
        entry = node | (uint32_t(before + used) << 16);
    } else {
        const int32_t bits = TableBits(build.depths[position]);
        const uint32_t next = build.used;
        if ((1u << bits) > build.capacity - next)
            return false;
        build.used += 1u << bits;
        if (!Table(build, next, bits, before + used, position))
            return false;
        entry = 0x80000000u | (uint32_t(bits) << 24) | (uint32_t(before + used) << 19) | next;
    }
    const uint32_t first = prefix << (width - used);
    for (uint32_t i = 0; i < (1u << (width - used)); ++i)
        build.entries[table + first + i] = entry;
    return true;
}

bool Table(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position)
{
    return Fill(build, table, width, before, position, 0, 0);
}

// A checked tree: its depths, first-level bits and the entries of all its
// tables. The depths come from a block the caller frees.
struct Measured {
    int8_t* depths = nullptr;
    int32_t depth = 0;
    int32_t lookupBits = 0;
    uint32_t entries = 0;
};

// Counts the entries of the tables with one forward sweep: each node learns
// from its parent how deep it lies within its table and how wide that table
// is; an internal node at a table's full width starts a table of its own.
uint32_t CountEntries(const TXCCodeTree& tree, const int8_t* depths, int32_t lookupBits, uint8_t* level,
                      uint8_t* width)
{
    constexpr uint8_t kUnreached = 0xFF;
    for (uint32_t i = 0; i < tree.nodeCount; ++i)
        level[i] = kUnreached;
    level[0] = 0;
    width[0] = uint8_t(lookupBits);
    uint32_t entries = 1u << lookupBits;
    for (uint32_t i = 0; i < tree.nodeCount; ++i) {
        if (level[i] == kUnreached || !TXCIsInternalNode(tree.nodes[i]))
            continue;
        for (uint32_t bit : {1u, 0u}) {
            const uint32_t child = Child(tree, i, bit);
            if (level[i] + 1 < width[i]) {
                level[child] = uint8_t(level[i] + 1);
                width[child] = width[i];
            } else {
                level[child] = 0;
                width[child] = uint8_t(TableBits(depths[child]));
                if (TXCIsInternalNode(tree.nodes[child]))
                    entries += 1u << width[child];
            }
        }
    }
    return entries;
}

bool Measure(const TXCCodeTree& tree, Measured& measured)
{
    if (tree.nodes == nullptr || tree.nodeCount == 0 || tree.nodeCount > 0xFFFFu)
        return false;
    // Depths, then the sweep's two bytes per node.
    measured.depths = static_cast<int8_t*>(std::malloc(size_t(tree.nodeCount) * 3));
    if (measured.depths == nullptr)
        return false;
    measured.depth = MeasureDepths(tree, measured.depths);
    if (measured.depth < 1)
        return false;
    measured.lookupBits = measured.depth < kTXCMaxLookupBits ? measured.depth : kTXCMaxLookupBits;
    if (measured.depth > measured.lookupBits + 16)
        return false;
    auto* level = reinterpret_cast<uint8_t*>(measured.depths + tree.nodeCount);
    measured.entries = CountEntries(tree, measured.depths, measured.lookupBits, level, level + tree.nodeCount);
    return measured.entries <= 0x80000u;
}

bool Build(const TXCCodeTree& tree, const Measured& measured, TXCLookupEntry* entries, TXCCodebook& codebook)
{
    TableBuild build{tree, measured.depths, entries, measured.entries, 1u << measured.lookupBits};
    if (!Table(build, 0, measured.lookupBits, 0, 0))
        return false;
    codebook.nodes = tree.nodes;
    codebook.nodeCount = tree.nodeCount;
    codebook.depth = measured.depth;
    codebook.lookupBits = measured.lookupBits;
    codebook.lookup = entries;
    codebook.entryCount = measured.entries;
    return true;
}

struct SharedCodebooks {
    TXCCodebook codebooks[kTXCCodeTreeCount];
    uint32_t bytes = 0;
};

std::mutex gSharedLock;
std::atomic<const SharedCodebooks*> gShared{nullptr};

bool BuildShared(SharedCodebooks& shared)
{
    Measured measured[kTXCCodeTreeCount];
    uint32_t total = 0;
    bool ok = true;
    for (int32_t number = 1; number < kTXCCodeTreeCount && ok; ++number) {
        ok = Measure(kTXCCodeTrees[number], measured[number]);
        total += measured[number].entries;
    }
    // One block for all sixteen; it lives as long as the process.
    auto* block = ok ? static_cast<TXCLookupEntry*>(std::malloc(size_t(total) * sizeof(TXCLookupEntry))) : nullptr;
    uint32_t at = 0;
    for (int32_t number = 1; number < kTXCCodeTreeCount && block != nullptr && ok; ++number) {
        ok = Build(kTXCCodeTrees[number], measured[number], block + at, shared.codebooks[number]);
        at += measured[number].entries;
    }
    if (block != nullptr && !ok) {
        std::free(block);
        block = nullptr;
    }
    shared.bytes = total * uint32_t(sizeof(TXCLookupEntry));
    for (const Measured& m : measured)
        std::free(m.depths);
    return block != nullptr;
}

}  // namespace

bool TXCBuildCodebook(TXCDecoder* decoder, const TXCCodeTree& tree, TXCCodebook& codebook)
{
    codebook = TXCCodebook{};
    Measured measured;
    bool ok = Measure(tree, measured);
    auto* entries = ok ? static_cast<TXCLookupEntry*>(TXCDecoderAllocate(decoder, measured.entries * sizeof(TXCLookupEntry)))
                       : nullptr;
    if (entries != nullptr && !Build(tree, measured, entries, codebook)) {
        TXCDecoderRelease(decoder, entries);
        codebook = TXCCodebook{};
        entries = nullptr;
    }
    std::free(measured.depths);
    return entries != nullptr;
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
