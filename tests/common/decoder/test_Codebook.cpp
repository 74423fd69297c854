// Building the lookup table of a code tree, and the trees it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/Codebook.h"
#include "support/decoder/DecoderFixture.h"

namespace {

// Trees that the lookup rule cannot serve are refused at build time.
TEST(CodeTreeBuild, RefusesMalformedAndTooDeepTrees)
{
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    TXCCodebook codebook;

    // A chain of depth d: internal node i (at position i) goes on with bit 1
    // and ends in leaf 2 + i with bit 0; all ones ends in leaf 1. Pre-order:
    // the d internal nodes, the all-ones leaf, then the bit-0 leaves from the
    // deepest up, so node i's bit-0 leaf lies 2d - 2i entries on.
    auto chain = [](int depth) {
        std::vector<uint32_t> nodes(size_t(2 * depth + 1));
        for (int i = 0; i < depth; ++i) {
            nodes[size_t(i)] = 0x10000u | uint32_t(2 * depth - 2 * i);
            nodes[size_t(depth + 1 + (depth - 1 - i))] = uint32_t(2 + i);
        }
        nodes[size_t(depth)] = 1;
        return nodes;
    };
    for (int depth : {8, 24, 25}) {
        const std::vector<uint32_t> nodes = chain(depth);
        const TXCCodeTree tree{nodes.data(), uint32_t(nodes.size()), uint32_t(depth + 1), 1, uint8_t(depth)};
        const bool built = TXCBuildCodebook(decoder.get(), tree, codebook);
        EXPECT_EQ(built, depth <= 24) << "depth " << depth;
        if (built) {
            EXPECT_EQ(codebook.depth, depth);
            // The deepest codeword (all ones), then 1110: leaf 2 + 3.
            const uint8_t bits[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            TXCBitReader reader;
            reader.Start(bits, 5);
            EXPECT_EQ(TXCDecodeValue(reader, codebook), 1u);
            const uint8_t partial[1] = {0xE0};
            reader.Start(partial, 1);
            EXPECT_EQ(TXCDecodeValue(reader, codebook), 5u);
            TXCFreeCodebook(decoder.get(), codebook);
        }
    }
    // An offset that leaves the array.
    const uint32_t outside[3] = {0x10000u | 7u, 1, 2};
    EXPECT_FALSE(TXCBuildCodebook(decoder.get(), TXCCodeTree{outside, 3, 2, 1, 1}, codebook));
    // An offset of 0 or 1 would loop or alias the bit-1 child.
    const uint32_t looping[3] = {0x10000u | 1u, 1, 2};
    EXPECT_FALSE(TXCBuildCodebook(decoder.get(), TXCCodeTree{looping, 3, 2, 1, 1}, codebook));
    // A node running off the end.
    const uint32_t open[2] = {0x10000u | 2u, 1};
    EXPECT_FALSE(TXCBuildCodebook(decoder.get(), TXCCodeTree{open, 2, 1, 1, 1}, codebook));
}

}  // namespace
