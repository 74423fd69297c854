// The sixteen generated code trees: their value sets, codeword lengths and
// completeness, and every value decoded through the lookup table and walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "decoder/Codebook.h"
#include "support/decoder/DecoderFixture.h"
#include "support/decoder/TXCEncoder.h"

namespace {

// The generated code trees are checked against an independent description of each codebook: how
// many values a codeword carries, their range, the number of codewords and the shortest and
// longest length. The parameterised tests take the codebook number, which indexes both the rows
// here and the generated trees; row 0 is only a filler, since numbering starts at 1. Value sets
// are rebuilt from the rows and compared with the trees, lengths are checked against distance from
// zero, and finally all codewords are written as one bit stream and decoded in the same order.
struct CodebookRow {
    int dimensions;
    int range;
    uint32_t codewords;
    int shortest;
    int longest;
};

// The value sets and lengths every stored tree must have.
const CodebookRow kRows[17] = {
    {0, 0, 0, 0, 0},      {4, 1, 41, 1, 9},    {4, 1, 41, 3, 7},     {4, 2, 313, 1, 17},  {4, 2, 313, 4, 14},
    {4, 3, 1201, 1, 18},  {4, 3, 1201, 7, 17}, {4, 4, 3281, 1, 17},  {4, 4, 3281, 6, 16}, {2, 5, 121, 1, 13},
    {2, 5, 121, 5, 9},    {2, 7, 225, 2, 12},  {2, 10, 441, 2, 14},  {2, 12, 625, 1, 16}, {2, 13, 729, 1, 14},
    {2, 16, 1089, 2, 17}, {1, 60, 121, 2, 21},
};

// Builds the value set by counting: each index is read as a number in base 2 * range + 1, one
// digit per dimension, and each digit is moved down by range. For codebook 1, index 5 has the
// digits 2, 1, 0, 0 and gives 1, 0, -1, -1.
std::set<uint32_t> ExpectedLeaves(int codebook)
{
    const CodebookRow& row = kRows[codebook];
    std::set<uint32_t> leaves;
    int32_t v[4];
    const int side = 2 * row.range + 1;
    int total = 1;
    for (int i = 0; i < row.dimensions; ++i)
        total *= side;
    for (int index = 0; index < total; ++index) {
        int rest = index;
        int sum = 0;
        for (int i = 0; i < row.dimensions; ++i) {
            v[i] = rest % side - row.range;
            rest /= side;
            sum += v[i];
        }
        // Codebooks of four values hold only tuples with an even sum, which leaves 41 of 81 tuples
        // at range 1 and 313 of 625 at range 2.
        if (row.dimensions == 4 && (sum & 1) != 0)
            continue;
        leaves.insert(txctest::PackLeaf(codebook, v));
    }
    return leaves;
}

// Undoes the leaf packing and sums the absolute values. Codebook 16 stores its single value plus
// 60, codebooks 1 to 8 four signed 4-bit fields, and the others two signed 7-bit fields at bits 8
// and 0.
int Magnitude(int codebook, uint32_t leaf)
{
    if (codebook == 16)
        return std::abs(int(leaf) - 60);
    int total = 0;
    if (codebook <= 8) {
        // The exclusive or and the subtraction extend the sign: a field of 15 becomes 7, then -1,
        // and adds 1.
        for (int shift : {12, 8, 4, 0})
            total += std::abs(int(((leaf >> shift) & 15u) ^ 8u) - 8);
    } else {
        for (int shift : {8, 0})
            total += std::abs(int(((leaf >> shift) & 127u) ^ 64u) - 64);
    }
    return total;
}

class CodeTree : public ::testing::TestWithParam<int> {};

TEST_P(CodeTree, CodesExactlyTheValueSetWithTheGivenLengthsAndIsComplete)
{
    const int codebook = GetParam();
    const CodebookRow& row = kRows[codebook];
    const auto words = txctest::AllCodeWords(codebook);
    ASSERT_EQ(words.size(), row.codewords);
    EXPECT_EQ(kTXCCodeTrees[codebook].valueCount, row.codewords);
    // A binary tree whose inner nodes all have two children has 2n - 1 nodes for n leaves, so 41
    // codewords need 81.
    EXPECT_EQ(kTXCCodeTrees[codebook].nodeCount, 2 * row.codewords - 1);

    std::set<uint32_t> leaves;
    int shortest = 99, longest = 0;
    uint64_t kraft = 0;  // in units of 2^-32
    for (const auto& [leaf, word] : words) {
        EXPECT_TRUE(leaves.insert(leaf).second) << "leaf " << leaf << " coded twice";
        shortest = std::min(shortest, word.length);
        longest = std::max(longest, word.length);
        // A codeword of length L covers 2^(32 - L) of the 2^32 possible 32-bit strings. A full sum
        // leaves no bit pattern without a value, and it needs 64 bits to be held.
        kraft += uint64_t(1) << (32 - word.length);
    }
    EXPECT_EQ(leaves, ExpectedLeaves(codebook));
    EXPECT_EQ(shortest, row.shortest);
    EXPECT_EQ(longest, row.longest);
    EXPECT_EQ(kraft, uint64_t(1) << 32) << "Kraft sum is not exactly 1";
}

TEST_P(CodeTree, ValuesNearZeroGetTheShorterCodes)
{
    const int codebook = GetParam();
    std::map<int, std::pair<int, int>> byMagnitude;  // magnitude -> shortest, longest length
    for (const auto& [leaf, word] : txctest::AllCodeWords(codebook)) {
        // The insertion changes nothing when the magnitude is already there; the two lines below
        // then widen its range of lengths.
        auto [it, inserted] = byMagnitude.insert({Magnitude(codebook, leaf), {word.length, word.length}});
        it->second.first = std::min(it->second.first, word.length);
        it->second.second = std::max(it->second.second, word.length);
    }
    // Lengths never decrease with the distance from zero, and zero itself has
    // the shortest codeword.
    int previousLongest = 0;
    for (const auto& [magnitude, lengths] : byMagnitude) {
        EXPECT_GE(lengths.first, previousLongest) << "magnitude " << magnitude;
        previousLongest = lengths.second;
    }
    // The map is ordered, so its first entry is magnitude 0, the all-zero tuple.
    EXPECT_EQ(byMagnitude.begin()->second.first, kRows[codebook].shortest);
}

// Every value of every codebook, written with the encoder's table and read
// back with the decoder's lookup table and tree walk.
TEST_P(CodeTree, EveryValueDecodesExhaustively)
{
    const int codebook = GetParam();
    ScopedDecoder decoder(22050, 1);
    ASSERT_EQ(decoder.result(), kTXCResultOk);
    const TXCCodebook& built = decoder->codebooks[codebook];
    EXPECT_EQ(built.depth, kRows[codebook].longest);
    // Only codebook 2, with a longest code of 7 bits, has a lookup narrower than 8.
    EXPECT_EQ(built.lookupBits, std::min(kRows[codebook].longest, 8));

    const auto words = txctest::AllCodeWords(codebook);
    txctest::BitWriter writer;
    for (const auto& [leaf, word] : words) {
        const txctest::CodeWord found = txctest::FindCodeWord(codebook, leaf);
        EXPECT_EQ(found.bits, word.bits);
        EXPECT_EQ(found.length, word.length);
        writer.Write(word.bits, word.length);
    }
    const size_t totalBits = writer.BitCount();
    TXCBitReader reader;
    reader.Start(writer.Bytes().data(), uint32_t(writer.Bytes().size()));
    size_t consumed = 0;
    int walked = 0;
    for (const auto& [leaf, word] : words) {
        // Stops at the first mismatch, because after a wrong length the reader is out of step with
        // all later codewords.
        ASSERT_EQ(TXCDecodeValue(reader, built), leaf);
        consumed += size_t(word.length);
        // Codewords longer than the lookup width cannot be resolved by the table alone.
        walked += word.length > built.lookupBits ? 1 : 0;
        // Bits used so far: input bytes taken, minus what is still buffered.
        ASSERT_EQ(reader.bytesConsumed * 8 + reader.bytesPastEnd * 8 - uint32_t(reader.bits), consumed);
    }
    EXPECT_EQ(consumed, totalBits);
    if (kRows[codebook].longest > 8) {
        EXPECT_GT(walked, 0) << "no codeword needs the tree walk";
    }
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, CodeTree, ::testing::Range(1, 17));

TEST(CodeTreePairs, TheFirstOfEachPairHasAOneBitCodeAndTheSecondNoneBelowThree)
{
    // Codebooks 11 to 16 do not come in such pairs and are left out.
    for (auto [first, second] : {std::pair{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}) {
        int firstShortest = 99, secondShortest = 99;
        for (const auto& entry : txctest::AllCodeWords(first))
            firstShortest = std::min(firstShortest, entry.second.length);
        for (const auto& entry : txctest::AllCodeWords(second))
            secondShortest = std::min(secondShortest, entry.second.length);
        EXPECT_EQ(firstShortest, 1) << first;
        EXPECT_GE(secondShortest, 3) << second;
    }
}

}  // namespace
