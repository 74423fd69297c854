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

struct TableBuild {
    const TXCCodeTree& tree;
    const int8_t* depths;
    TXCLookupEntry* entries;  // null while only counting
    uint32_t used;            // entries handed out so far
};

int32_t TableBits(const TableBuild& build, uint32_t position)
{
    const int32_t depth = build.depths[position];
    return depth < kTXCMaxSubtableBits ? depth : kTXCMaxSubtableBits;
}

void Table(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position);

// Fills the entries of `table` (index bits `width`, starting at codeword bit
// `before`) that share the first `used` index bits `prefix`, for the subtree
// at position: bits beyond a leaf repeat its entry, and a node still inside
// the tree after `width` bits gets a table of its own.
void Fill(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position, int32_t used,
          uint32_t prefix)
{
    const uint32_t node = build.tree.nodes[position];
    if (TXCIsInternalNode(node) && used < width) {
        Fill(build, table, width, before, Child(build.tree, position, 1), used + 1, (prefix << 1) | 1u);
        Fill(build, table, width, before, Child(build.tree, position, 0), used + 1, prefix << 1);
        return;
    }
    TXCLookupEntry entry;
    if (!TXCIsInternalNode(node)) {
        entry = node | (uint32_t(before + used) << 16);
    } else {
        const int32_t bits = TableBits(build, position);
        const uint32_t next = build.used;
        build.used += 1u << bits;
        Table(build, next, bits, before + used, position);
        entry = 0x80000000u | (uint32_t(bits) << 24) | (uint32_t(before + used) << 19) | next;
    }
    if (build.entries == nullptr)
        return;
    const uint32_t first = prefix << (width - used);
    for (uint32_t i = 0; i < (1u << (width - used)); ++i)
        build.entries[table + first + i] = entry;
}

void Table(TableBuild& build, uint32_t table, int32_t width, int32_t before, uint32_t position)
{
    Fill(build, table, width, before, position, 0, 0);
}

// A checked tree: its depths, first-level bits and the entries of all its
// tables. The depths come from one block the caller frees.
struct Measured {
    int8_t* depths = nullptr;
    int32_t depth = 0;
    int32_t lookupBits = 0;
    uint32_t entries = 0;
};

bool Measure(const TXCCodeTree& tree, Measured& measured)
{
    if (tree.nodes == nullptr || tree.nodeCount == 0 || tree.nodeCount > 0xFFFFu)
        return false;
    measured.depths = static_cast<int8_t*>(std::malloc(tree.nodeCount));
    if (measured.depths == nullptr)
        return false;
    measured.depth = MeasureDepths(tree, measured.depths);
    if (measured.depth < 1)
        return false;
    measured.lookupBits = measured.depth < kTXCMaxLookupBits ? measured.depth : kTXCMaxLookupBits;
    if (measured.depth > measured.lookupBits + 16)
        return false;
    TableBuild count{tree, measured.depths, nullptr, 1u << measured.lookupBits};
    Table(count, 0, measured.lookupBits, 0, 0);
    measured.entries = count.used;
    return measured.entries <= 0x80000u;
}

void Build(const TXCCodeTree& tree, const Measured& measured, TXCLookupEntry* entries, TXCCodebook& codebook)
{
    TableBuild build{tree, measured.depths, entries, 1u << measured.lookupBits};
    Table(build, 0, measured.lookupBits, 0, 0);
    codebook.nodes = tree.nodes;
    codebook.nodeCount = tree.nodeCount;
    codebook.depth = measured.depth;
    codebook.lookupBits = measured.lookupBits;
    codebook.lookup = entries;
    codebook.entryCount = measured.entries;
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
    if (block != nullptr) {
        uint32_t at = 0;
        for (int32_t number = 1; number < kTXCCodeTreeCount; ++number) {
            Build(kTXCCodeTrees[number], measured[number], block + at, shared.codebooks[number]);
            at += measured[number].entries;
        }
        shared.bytes = total * uint32_t(sizeof(TXCLookupEntry));
    }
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
    if (entries != nullptr)
        Build(tree, measured, entries, codebook);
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
