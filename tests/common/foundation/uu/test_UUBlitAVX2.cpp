#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "BlitFixture.h"
#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUBlitAVX2.h"
#include "foundation/uu/UUMMX.h"

namespace {

using blitfixture::TestRequest;

using AVX2Level = blitfixture::LevelTest<UUVectorLevel::kAVX2>;

TEST_F(AVX2Level, ReplacesTheRoutinesItHas)
{
    int32_t replaced = 0;
    for (int32_t source = 0; source <= 2; ++source)
        for (int32_t destination = 0; destination <= 2; ++destination)
            for (int32_t sub = 0; sub <= 2; ++sub)
                for (bool remap : {false, true})
                    for (int32_t step = 0; step <= 2; ++step) {
                        const auto stepClass = static_cast<UUStepClass>(step);
                        const UURowRoutine wide = UUAVX2RowRoutine(source, destination, sub, remap, stepClass);
                        const UURowRoutine plain = UUPlainRowRoutine(source, destination, sub, remap, stepClass);
                        // A 32-byte routine only where the tables list one.
                        if (plain == nullptr) {
                            EXPECT_EQ(wide, nullptr) << source << " " << destination << " " << sub;
                            continue;
                        }
                        if (wide != nullptr) {
                            ++replaced;
                            EXPECT_EQ(UULookUpRowRoutine(source, destination, sub, remap, stepClass), wide);
                        }
                    }
    // Every 32-bit and 8-bit source into 32 or 24 bits at each step, the two
    // 8-bit copies and the 24-bit expansion (32-bit and 24-bit sources have
    // one entry for both remap values, counted twice).
    EXPECT_EQ(replaced, 2 * 18 + 36 + 2 + 2 * 1);
    EXPECT_NE(UULookUpRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 0, true, UUStepClass::OneToOne), nullptr);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 0, true, UUStepClass::OneToOne),
              UUPlainRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 0, true, UUStepClass::OneToOne));
}

// Every source colour byte, destination byte and transparency through the
// 32-byte blend, into 32-bit and 24-bit pixels, against the one-pixel blend.
TEST_F(AVX2Level, BlendIsExactForEveryValue)
{
    for (int32_t destinationFormat : {UUImageFormat32Bit, UUImageFormat24Bit}) {
        blitfixture::CheckBlendForEveryValue(destinationFormat, 256 + 5);  // ends inside a group
        if (HasFatalFailure())
            return;
    }
}

// A scaled row whose positions do not fit in 32 bits, and an 8-bit row whose
// folded colours were made for another remap, are drawn the plain way.
TEST_F(AVX2Level, RequestsTheVectorsCannotTakeAreDrawnPlainly)
{
    // 128 pixels, each 0x120 source pixels on from the one before.
    constexpr int32_t kWidth = 128;
    constexpr int32_t kStep = 0x1200000;
    const int32_t sourceWidth = kWidth * (kStep >> 16);
    std::vector<uint32_t> source(static_cast<std::size_t>(sourceWidth));
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    std::vector<uint32_t> destination(kWidth, 0xEEEEEEEEu);
    const UUBitmap sourceBitmap(UUBoxBase(0, 0, sourceWidth, 1), UUImageFormat32Bit, 0,
                                reinterpret_cast<uint8_t*>(source.data()), 0);
    TestRequest request;
    request.source = &sourceBitmap;
    request.destination = UUBitmap(UUBoxBase(0, 0, kWidth, 1), UUImageFormat32Bit, 0,
                                   reinterpret_cast<uint8_t*>(destination.data()), 0);
    request.stepX = kStep;
    ASSERT_TRUE(request.SelectRowFunction(UUImageFormat32Bit));
    ASSERT_TRUE(request.Execute());
    for (int32_t i = 0; i < kWidth; ++i)
        ASSERT_EQ(destination[i], source[static_cast<std::size_t>(i) * (kStep >> 16)]) << i;

    // The routine itself, called with colours folded for another table.
    std::vector<uint8_t> indexes(64);
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<uint8_t>(i * 5);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x01010101u;
    std::vector<uint8_t> first(256, 1), second(256);
    for (uint32_t i = 0; i < 256; ++i)
        second[i] = static_cast<uint8_t>(i ^ 0x5A);
    const UUBitmap indexBitmap(UUBoxBase(0, 0, 64, 1), UUImageFormat8Bit, 0, indexes.data(), 0);
    std::vector<uint32_t> out(64, 0);
    TestRequest remapped;
    remapped.source = &indexBitmap;
    remapped.destination =
        UUBitmap(UUBoxBase(0, 0, 64, 1), UUImageFormat32Bit, 0, reinterpret_cast<uint8_t*>(out.data()), 0);
    remapped.rowWidth = 64;
    remapped.palette = palette.data();
    remapped.remap = first.data();
    ASSERT_TRUE(remapped.SelectRowFunction(UUImageFormat32Bit));
    ASSERT_TRUE(remapped.Execute());
    EXPECT_EQ(out[10], palette[1]);
    remapped.remap = second.data();
    EXPECT_EQ(remapped.GetRemappedPalette(), nullptr);
    remapped.rowRoutine(indexes.data(), reinterpret_cast<uint8_t*>(out.data()), remapped);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(out[i], palette[second[indexes[i]]]) << i;
}

}  // namespace
