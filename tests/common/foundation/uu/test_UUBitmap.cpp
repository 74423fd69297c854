/*
 * Checks bitmap descriptions, bitmaps that own their pixels, sub-bitmaps and the walk over source
 * rows. Expected addresses are worked out as row times stride plus column times bytes per pixel,
 * relative to the box's left-top corner, also for negative strides. Allocation is watched by an
 * allocator that can fail on request. Row walks are observed by a row function that notes a number
 * planted at the start of each source row, so a test can compare the order of rows with the
 * vertical step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlitFixture.h"
#include "foundation/uu/UUBitmap.h"
#include "foundation/uu/UUBlit.h"

namespace {

TEST(UUBitmap, ValidityOfPixelsAndStride)
{
    uint8_t pixel[256] = {};
    const UUBoxBase box(0, 0, 5, 3);  // a row of 20 bytes at 32 bits
    // The size of the stride counts, not its sign: 20 bytes are needed either way, so 19 and -19
    // fail. A stride of 0 is accepted as well.
    EXPECT_TRUE(UUBitmap(box, 1, 0, pixel, 20).IsValid());
    EXPECT_TRUE(UUBitmap(box, 1, 0, pixel, -20).IsValid());
    EXPECT_TRUE(UUBitmap(box, 1, 0, pixel, 0).IsValid());
    EXPECT_FALSE(UUBitmap(box, 1, 0, pixel, 19).IsValid());
    EXPECT_FALSE(UUBitmap(box, 1, 0, pixel, -19).IsValid());
    EXPECT_FALSE(UUBitmap(box, 1, 0, nullptr, 20).IsValid());
    EXPECT_FALSE(UUBitmap().IsValid());
}

TEST(UUBitmapWithPixels, CreateRoundsTheStrideAndAlignsThePixels)
{
    UUBitmapWithPixels* bitmap = UUBitmapWithPixels::Create(UUBoxBase(0, 0, 3, 2), UUImageFormat24Bit, 0, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // Three pixels of 3 bytes make 9, rounded up to a multiple of 4.
    EXPECT_EQ(bitmap->stride, 12);
    EXPECT_EQ(bitmap->bytesPerPixel, 3);
    EXPECT_EQ(bitmap->bitsPerPixel, 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bitmap->pixels) % 32, 0u);
    EXPECT_TRUE(bitmap->IsValid());
    // Every byte of every row may be written.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 12; ++x)
            bitmap->pixels[y * 12 + x] = 0xAB;
    delete bitmap;

    struct Case {
        UUBoxBase box;
        int32_t format;
        int32_t stride;
    };
    // Rows of 1, 5, 20 and 1920 bytes: the first two are rounded up to 4 and 8, the others are
    // multiples of 4 already.
    const Case strides[] = {{{0, 0, 1, 1}, 0, 4}, {{0, 0, 5, 1}, 0, 8}, {{2, 2, 7, 3}, 1, 20}, {{0, 0, 640, 480}, 2, 1920}};
    for (const Case& c : strides) {
        UUBitmapWithPixels* b = UUBitmapWithPixels::Create(c.box, c.format, 0, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->stride, c.stride);
        EXPECT_EQ(b->box, c.box);
        delete b;
    }
}

TEST(UUBitmapWithPixels, CreateRefusesBadDescriptionsAndSizes)
{
    EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 0, 5), 1, 0, nullptr), nullptr);
    // A valid format can still be refused for its sub-format: 24-bit pixels carry no transparency
    // to skip by.
    EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 5, 5), 2, 1, nullptr), nullptr);
    EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 5, 5), 4, 0, nullptr), nullptr);
    // More than fits a 32-bit size: refused, not wrapped around.
    EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 0x40000000, 2), 1, 0, nullptr), nullptr);
    // At 4 bytes a pixel this is 2^34 bytes, whose low 32 bits are 0. A wrapped size would leave
    // room for no pixels at all.
    EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 0x10000, 0x10000), 1, 0, nullptr), nullptr);
}

// An allocator that counts, remembers sizes and fails the allocation whose
// number (from 1) is failAt.
class FailingAllocator : public ALAllocator {
public:
    void* Allocate(std::size_t size, const ALAllocationSite& site) override
    {
        ++allocations;
        sizes.push_back(size);
        // The count has already gone up, so failAt 1 hits the first call and the default 0 never
        // matches. A failed call is counted and its size recorded too.
        return allocations == failAt ? nullptr : ALAllocator::Allocate(size, site);
    }
    void Free(void* block, ALAllocationSite site) override
    {
        ++frees;
        ALAllocator::Free(block, site);
    }
    int allocations = 0;
    int frees = 0;
    int failAt = 0;
    std::vector<std::size_t> sizes;
};

TEST(UUBitmapWithPixels, CreateAllocatesThroughTheGivenAllocatorWithoutMustSucceed)
{
    // The pixel block is height x stride + 32 bytes: 2 x 12 + 32 for a 3 x 2 24-bit box.
    FailingAllocator reference;
    // Asking for the same number of bytes directly shows what the allocator sees with the header
    // included, so the test need not know the header's size.
    ALDelete(ALNew(2 * 12 + 32, &reference, false));
    FailingAllocator allocator;
    UUBitmapWithPixels* bitmap = UUBitmapWithPixels::Create(UUBoxBase(0, 0, 3, 2), UUImageFormat24Bit, 0, &allocator);
    ASSERT_NE(bitmap, nullptr);
    // One block holds the pixels and comes first; the other holds the bitmap object.
    ASSERT_EQ(allocator.allocations, 2);
    EXPECT_EQ(allocator.sizes[0], reference.sizes[0]);
    delete bitmap;
    EXPECT_EQ(allocator.frees, 2);

    // Failing the first call leaves nothing to free; failing the second leaves one block, which
    // must be given back.
    for (int failAt : {1, 2}) {
        FailingAllocator failing;
        failing.failAt = failAt;
        EXPECT_EQ(UUBitmapWithPixels::Create(UUBoxBase(0, 0, 3, 2), UUImageFormat24Bit, 0, &failing), nullptr)
            << failAt;
        // Whatever was had is given back.
        EXPECT_EQ(failing.frees, failing.allocations - 1) << failAt;
    }
}

TEST(UUBitmap, GetSubBitmap)
{
    std::vector<uint8_t> memory(400);
    const UUBitmap bitmap(UUBoxBase(0, 0, 10, 10), UUImageFormat32Bit, 1, memory.data(), 40);
    const UUBitmap sub = bitmap.GetSubBitmap(UUBoxBase(2, 1, 4, 3));
    // One row of 40 bytes plus two pixels of 4 bytes.
    EXPECT_EQ(sub.pixels, memory.data() + 48);
    EXPECT_EQ(sub.stride, 40);
    EXPECT_EQ(sub.box, UUBoxBase(2, 1, 4, 3));
    EXPECT_EQ(sub.format, UUImageFormat32Bit);
    EXPECT_EQ(sub.subFormat, 1);
    EXPECT_TRUE(sub.IsValid());

    // A box with its own origin, and bottom-up rows.
    std::vector<uint8_t> rows(60);
    // Row 5 of the box starts at byte 40, row 6 at 20 and row 7 at 0. The sub-box starts at row 7,
    // one 3-byte pixel in, so at byte 3.
    const UUBitmap up(UUBoxBase(5, 5, 9, 8), UUImageFormat24Bit, 0, rows.data() + 40, -20);
    EXPECT_EQ(up.GetSubBitmap(UUBoxBase(6, 7, 8, 8)).pixels, rows.data() + 40 + 3 - 40);

    // A sub-box reaching outside keeps only the part inside; one that misses is empty.
    const UUBitmap clipped = bitmap.GetSubBitmap(UUBoxBase(-3, 8, 2, 20));
    EXPECT_EQ(clipped.box, UUBoxBase(0, 8, 2, 10));
    // Eight rows of 40 bytes; the clipped left edge is column 0, so nothing is added for it.
    EXPECT_EQ(clipped.pixels, memory.data() + 320);
    EXPECT_FALSE(bitmap.GetSubBitmap(UUBoxBase(20, 20, 30, 30)).IsValid());
}

// Records the source row of each call by the first byte of the row.
std::vector<int32_t> gRows;
// A plain function pointer carries no state, so the rows go to a global that RowsOf clears before
// each walk.
void RecordRow(const uint8_t* source, uint8_t*, const UUBlitRequest&) { gRows.push_back(*source); }

// Returns the source rows visited, in order, for a start and step in 16.16 fixed point. A refused
// walk adds -1, which no recorded byte can equal.
std::vector<int32_t> RowsOf(int32_t sourceY, int32_t stepY, int32_t destinationRows, int32_t sourceStride = 8)
{
    std::vector<uint8_t> memory(8 * 8 * 2);
    for (int32_t y = 0; y < 16; ++y)
        memory[y * 8] = static_cast<uint8_t>(y);
    // With a negative stride, row 0 of the box sits at memory row 7, so walking down the box stays
    // inside the buffer.
    uint8_t* first = sourceStride < 0 ? memory.data() + 7 * 8 : memory.data();
    const UUBitmap source(UUBoxBase(0, 0, 8, 8), UUImageFormat8Bit, 0, first, sourceStride);
    std::vector<uint8_t> target(64);
    blitfixture::TestRequest request;
    request.rowWidth = 1;
    request.sourceY = sourceY;
    request.stepY = stepY;
    request.destination = UUBitmap(UUBoxBase(0, 0, 1, destinationRows), UUImageFormat8Bit, 0, target.data(), 1);
    gRows.clear();
    if (!source.ForEachRow(request, &RecordRow))
        gRows.push_back(-1);
    return gRows;
}

TEST(UUBitmap, ForEachRowFollowsTheVerticalStep)
{
    EXPECT_EQ(RowsOf(1 << 16, 0x10000, 4), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(RowsOf(0, 0x8000, 6), (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(RowsOf(0, 0x20000, 4), (std::vector<int32_t>{0, 2, 4, 6}));
    // Positions 0.25, 1.75, 3.25 and 4.75 are rounded down, so the starting fraction decides which
    // rows are left out.
    EXPECT_EQ(RowsOf(0x4000, 0x18000, 4), (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(RowsOf(7 << 16, -0x10000, 3), (std::vector<int32_t>{7, 6, 5}));
    // Bottom-up memory: row 0 of the box is the last row in memory.
    EXPECT_EQ(RowsOf(0, 0x10000, 3, -8), (std::vector<int32_t>{7, 6, 5}));
    // Rows outside the source box are refused.
    EXPECT_EQ(RowsOf(6 << 16, 0x10000, 3), (std::vector<int32_t>{-1}));
    // The rows would be 0, 3, 6 and 9, and the box ends at 7. The lone -1 shows that the walk is
    // refused before any row is handed out.
    EXPECT_EQ(RowsOf(0, 0x30000, 4), (std::vector<int32_t>{-1}));
}

}  // namespace
