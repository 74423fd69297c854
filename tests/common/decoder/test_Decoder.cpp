#include <gtest/gtest.h>

#include "support/decoder/DecoderFixture.h"

namespace {

struct CreateCase {
    uint32_t rate;
    uint16_t channels;
    uint32_t flags;
    TXCResult expected;
};

class DecoderCreate : public ::testing::TestWithParam<CreateCase> {};

TEST_P(DecoderCreate, AcceptsOrRefusesAndHandsOutNothingOnFailure)
{
    const CreateCase c = GetParam();
    const int32_t liveBefore = TXCDecoderLiveBlockCount();
    TXCFormat format{c.channels, c.rate, c.flags, 0};
    TXCDecoder* decoder = reinterpret_cast<TXCDecoder*>(&format);  // must be overwritten
    EXPECT_EQ(TXCDecoderCreate(&decoder, &format), c.expected);
    EXPECT_EQ(format.samplesPerFrame, 1024u);
    if (c.expected == kTXCResultOk) {
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->bytesPerFrame, c.channels == 1 ? 2048u : 4096u);
        EXPECT_EQ(decoder->channelMode, c.channels == 1 ? kTXCChannelsMono : kTXCChannelsSeparate);
        EXPECT_GT(TXCDecoderLiveBlockCount(), liveBefore);
    } else {
        EXPECT_EQ(decoder, nullptr);
    }
    TXCDecoderFree(decoder);
    EXPECT_EQ(TXCDecoderLiveBlockCount(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(
    RatesChannelsAndFlags, DecoderCreate,
    ::testing::Values(CreateCase{8000, 1, 0, kTXCResultOk}, CreateCase{11025, 2, 0, kTXCResultOk},
                      CreateCase{16000, 1, 0, kTXCResultOk}, CreateCase{22050, 2, 0, kTXCResultOk},
                      CreateCase{32000, 2, 0, kTXCResultOk}, CreateCase{44100, 1, 0, kTXCResultOk},
                      CreateCase{44100, 2, 0, kTXCResultOk}, CreateCase{48000, 2, 0, kTXCResultBadFormat},
                      CreateCase{22051, 1, 0, kTXCResultBadFormat}, CreateCase{0, 1, 0, kTXCResultBadFormat},
                      CreateCase{22050, 3, 0, kTXCResultBadFormat}, CreateCase{22050, 0, 0, kTXCResultBadFormat},
                      CreateCase{22050, 1, kTXCCreatePrediction, kTXCResultUnsupported},
                      CreateCase{22050, 1, kTXCCreateStreamMode, kTXCResultUnsupported},
                      CreateCase{22050, 2, kTXCCreateDescramble, kTXCResultUnsupported},
                      CreateCase{22050, 2, 1u << 9, kTXCResultUnsupported}));

TEST(DecoderCreateArguments, MissingFormatOrOutIsRefused)
{
    TXCDecoder* decoder = nullptr;
    EXPECT_EQ(TXCDecoderCreate(&decoder, nullptr), kTXCResultBadFormat);
    EXPECT_EQ(decoder, nullptr);
    TXCFormat format{1, 22050, 0, 0};
    EXPECT_EQ(TXCDecoderCreate(nullptr, &format), kTXCResultBadFormat);
    TXCDecoderFree(nullptr);  // no effect
}

TEST(DecoderCreateArguments, TheHighRateLayoutsStartAbove40000Hz)
{
    ScopedDecoder low(32000, 1);
    ScopedDecoder high(44100, 1);
    ASSERT_EQ(low.result(), kTXCResultOk);
    ASSERT_EQ(high.result(), kTXCResultOk);
    EXPECT_EQ(low->layouts.types[4].codedBands, 88);
    EXPECT_EQ(high->layouts.types[4].codedBands, 80);
}

// Every allocation of creation, made to fail in turn, gives 17, no decoder
// and nothing left allocated.
TEST(DecoderCreateAllocation, EveryFailedAllocationIsReportedAndCleanedUp)
{
    const int32_t liveBefore = TXCDecoderLiveBlockCount();
    int32_t allocations = 0;
    {
        ScopedDecoder decoder(44100, 2);
        ASSERT_EQ(decoder.result(), kTXCResultOk);
        allocations = TXCDecoderLiveBlockCount() - liveBefore;
    }
    ASSERT_GT(allocations, 10);
    for (int32_t failing = 0; failing < allocations; ++failing) {
        TXCDecoderFailAllocationAfter(failing);
        TXCFormat format{2, 44100, 0, 0};
        TXCDecoder* decoder = nullptr;
        EXPECT_EQ(TXCDecoderCreate(&decoder, &format), kTXCResultNoMemory) << "allocation " << failing;
        EXPECT_EQ(decoder, nullptr);
        EXPECT_EQ(TXCDecoderLiveBlockCount(), liveBefore) << "allocation " << failing;
        TXCDecoderFailAllocationAfter(-1);
    }
}

}  // namespace
