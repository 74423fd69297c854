#include "decoder/Codebook.h"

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

}  // namespace

bool TXCBuildCodebook(TXCDecoder* decoder, const TXCCodeTree& tree, TXCCodebook& codebook)
{
    codebook = TXCCodebook{};
    if (tree.nodes == nullptr || tree.nodeCount == 0 || tree.nodeCount > 0xFFFFu)
        return false;
    const int32_t depth = SubtreeDepth(tree, 0, 0);
    if (depth < 1)
        return false;
    const int32_t lookupBits = depth < kTXCMaxLookupBits ? depth : kTXCMaxLookupBits;
    if (depth > lookupBits + 16)
        return false;
    const uint32_t entries = 1u << lookupBits;
    auto* lookup = static_cast<TXCLookupEntry*>(TXCDecoderAllocate(decoder, entries * sizeof(TXCLookupEntry)));
    if (lookup == nullptr)
        return false;
    for (uint32_t index = 0; index < entries; ++index) {
        uint32_t position = 0;
        int32_t used = 0;
        while (used < lookupBits && TXCIsInternalNode(tree.nodes[position])) {
            const uint32_t bit = (index >> (lookupBits - 1 - used)) & 1u;
            position += bit != 0 ? 1u : (tree.nodes[position] & 0xFFFFu);
            ++used;
        }
        if (TXCIsInternalNode(tree.nodes[position]))
            lookup[index] = {0x10000u | position, uint32_t(used)};
        else
            lookup[index] = {tree.nodes[position], uint32_t(used)};
    }
    codebook.nodes = tree.nodes;
    codebook.nodeCount = tree.nodeCount;
    codebook.depth = depth;
    codebook.lookupBits = lookupBits;
    codebook.lookup = lookup;
    return true;
}

void TXCFreeCodebook(TXCDecoder* decoder, TXCCodebook& codebook)
{
    TXCDecoderRelease(decoder, codebook.lookup);
    codebook = TXCCodebook{};
}
