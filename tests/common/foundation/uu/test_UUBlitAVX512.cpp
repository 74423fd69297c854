#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BlitFixture.h"
#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUBlitAVX512.h"

namespace {

using blitfixture::TestRequest;

using AVX512Level = blitfixture::LevelTest<UUVectorLevel::kAVX512>;

TEST_F(AVX512Level, ReplacesTheExpansionsAndTheBlend)
{
    struct Entry {
        int32_t source, sub;
        bool remap;
    };
    const Entry replaced[] = {{UUImageFormat8Bit, 0, false}, {UUImageFormat8Bit, 0, true}, {UUImageFormat8Bit, 1, false},
                              {UUImageFormat8Bit, 1, true},  {UUImageFormat32Bit, 2, false}};
    for (const Entry& e : replaced) {
        const UURowRoutine wider =
            UUAVX512RowRoutine(e.source, UUImageFormat32Bit, e.sub, e.remap, UUStepClass::OneToOne);
        ASSERT_NE(wider, nullptr);
        EXPECT_EQ(UULookUpRowRoutine(e.source, UUImageFormat32Bit, e.sub, e.remap, UUStepClass::OneToOne), wider);
    }
    // Mirrored rows, 24-bit destinations and the 8-bit blend keep the
    // 32-byte routines.
    EXPECT_EQ(UUAVX512RowRoutine(UUImageFormat8Bit, UUImageFormat32Bit, 0, false, UUStepClass::Mirrored), nullptr);
    EXPECT_EQ(UUAVX512RowRoutine(UUImageFormat8Bit, UUImageFormat24Bit, 0, false, UUStepClass::OneToOne), nullptr);
    EXPECT_EQ(UUAVX512RowRoutine(UUImageFormat8Bit, UUImageFormat32Bit, 2, false, UUStepClass::OneToOne), nullptr);
}

// Every source colour byte, destination byte and transparency through the
// 64-byte blend against the one-pixel blend.
TEST_F(AVX512Level, BlendIsExactForEveryValue)
{
    blitfixture::CheckBlendForEveryValue(UUImageFormat32Bit, 256 + 9);  // ends inside a group
}

// The expansion looks colours up in planes the request makes; a call whose
// planes were made for another palette draws the plain way.
TEST_F(AVX512Level, ColoursComeFromThePlanesOfTheRequestsPalette)
{
    constexpr int32_t kWidth = 150;
    std::vector<uint8_t> indexes(kWidth);
    for (int32_t i = 0; i < kWidth; ++i)
        indexes[i] = static_cast<uint8_t>(i * 11 + 3);
    std::vector<uint32_t> first(256), second(256);
    for (uint32_t i = 0; i < 256; ++i) {
        first[i] = i * 0x01030507u;
        second[i] = ~first[i];
    }
    const UUBitmap indexBitmap(UUBoxBase(0, 0, kWidth, 1), UUImageFormat8Bit, 0, indexes.data(), 0);
    std::vector<uint32_t> out(kWidth, 0);
    TestRequest request;
    request.source = &indexBitmap;
    request.destination =
        UUBitmap(UUBoxBase(0, 0, kWidth, 1), UUImageFormat32Bit, 0, reinterpret_cast<uint8_t*>(out.data()), 0);
    request.rowWidth = kWidth;
    request.palette = first.data();
    ASSERT_TRUE(request.SelectRowFunction(UUImageFormat32Bit));
    ASSERT_TRUE(request.Execute());
    ASSERT_NE(request.GetColourPlanes(), nullptr);
    for (int32_t i = 0; i < kWidth; ++i)
        ASSERT_EQ(out[i], first[indexes[i]]) << i;
    request.palette = second.data();
    EXPECT_EQ(request.GetColourPlanes(), nullptr);
    request.rowRoutine(indexes.data(), reinterpret_cast<uint8_t*>(out.data()), request);
    for (int32_t i = 0; i < kWidth; ++i)
        ASSERT_EQ(out[i], second[indexes[i]]) << i;
}

// The colours are taken anew at every run: a palette changed in place is
// seen by the next run, long rows or short.
TEST_F(AVX512Level, ColoursChangedInPlaceAreSeenByTheNextRun)
{
    constexpr int32_t kWidth = 100;
    std::vector<uint8_t> indexes(kWidth);
    for (int32_t i = 0; i < kWidth; ++i)
        indexes[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint32_t> palette(256);
    std::vector<uint8_t> remap(256);
    for (uint32_t i = 0; i < 256; ++i)
        remap[i] = static_cast<uint8_t>(255 - i);
    const UUBitmap indexBitmap(UUBoxBase(0, 0, kWidth, 1), UUImageFormat8Bit, 0, indexes.data(), 0);
    std::vector<uint32_t> out(kWidth, 0);
    for (bool remapped : {false, true}) {
        // One request drawn again and again, as a visual's request may be.
        TestRequest request;
        request.source = &indexBitmap;
        request.palette = palette.data();
        request.remap = remapped ? remap.data() : nullptr;
        for (int32_t width : {kWidth, 20, kWidth, 20}) {
            request.destination = UUBitmap(UUBoxBase(0, 0, width, 1), UUImageFormat32Bit, 0,
                                           reinterpret_cast<uint8_t*>(out.data()), 0);
            request.rowWidth = static_cast<int16_t>(width);
            ASSERT_TRUE(request.SelectRowFunction(UUImageFormat32Bit));
            for (uint32_t i = 0; i < 256; ++i)  // changed in place, same address
                palette[i] = i * 0x00010203u + static_cast<uint32_t>(width) + (remapped ? 1u : 0u);
            ASSERT_TRUE(request.Execute());
            for (int32_t i = 0; i < width; ++i)
                ASSERT_EQ(out[i], palette[remapped ? remap[indexes[i]] : indexes[i]]) << width << " " << i;
        }
    }
}

}  // namespace
