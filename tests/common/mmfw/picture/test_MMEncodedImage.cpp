// The check of encoded images: offsets, run lists and pixel bytes that
// agree. Rows whose counts fill their lists are checked by sums, others one
// count at a time; both must say what the rule says.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mmfw/picture/MMEncodedImage.h"

namespace {

// One row: its counts (skip, copy, skip, ...) and bytes after them.
struct Row {
    std::vector<uint8_t> counts;
    std::vector<uint8_t> padding;
};

void PutU16(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v)
{
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

int32_t Copied(const Row& row, int32_t width)
{
    int32_t sum = 0;
    int32_t copied = 0;
    for (std::size_t i = 0; i < row.counts.size() && sum < width; ++i) {
        sum += row.counts[i];
        if (i % 2 == 1)
            copied += row.counts[i];
    }
    return copied;
}

// The data of an image: the offset tables, the run lists and the pixel
// bytes the counts copy (reaching only the width, as the rule sums).
std::vector<uint8_t> Encode(const std::vector<Row>& rows, int32_t width, int32_t bytesPerPixel)
{
    const std::size_t h = rows.size();
    std::vector<uint8_t> data(2 * (2 * h + 1));
    std::vector<std::size_t> runStarts;
    for (const Row& row : rows) {
        runStarts.push_back(data.size());
        data.insert(data.end(), row.counts.begin(), row.counts.end());
        data.insert(data.end(), row.padding.begin(), row.padding.end());
    }
    std::size_t pixel = data.size();
    for (std::size_t r = 0; r < h; ++r) {
        PutU16(data, 2 * r, static_cast<uint32_t>(runStarts[r]));
        PutU16(data, 2 * (h + r), static_cast<uint32_t>(pixel));
        pixel += static_cast<std::size_t>(Copied(rows[r], width) * bytesPerPixel);
    }
    PutU16(data, 2 * (2 * h), static_cast<uint32_t>(pixel));
    for (std::size_t i = data.size(); i < pixel; ++i)
        data.push_back(static_cast<uint8_t>(i * 7));
    return data;
}

MMEncodedImage Image(const std::vector<uint8_t>& data, int32_t width, int32_t height, int32_t format)
{
    return MMEncodedImage(UUBoxBase(0, 0, width, height), format, 1, data.data(), static_cast<uint32_t>(data.size()));
}

uint16_t GetU16(const std::vector<uint8_t>& data, std::size_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

// The rule itself, one count at a time.
bool Model(const std::vector<uint8_t>& data, int32_t width, int32_t height, int32_t bytesPerPixel)
{
    const std::size_t h = static_cast<std::size_t>(height);
    if (data.size() < 2 * (2 * h + 1))
        return false;
    const auto run = [&](std::size_t r) { return GetU16(data, 2 * r); };
    const auto pixel = [&](std::size_t r) { return GetU16(data, 2 * (h + r)); };
    for (std::size_t r = 1; r < h; ++r)
        if (run(r) <= run(r - 1))
            return false;
    if (run(0) < 2 * (2 * h + 1) || run(h - 1) >= pixel(0))
        return false;
    for (std::size_t r = 1; r <= h; ++r)
        if (pixel(r) < pixel(r - 1))
            return false;
    if (pixel(h) > data.size())
        return false;
    for (std::size_t r = 0; r < h; ++r) {
        const std::size_t end = r + 1 < h ? run(r + 1) : pixel(0);
        int64_t sum = 0;
        int64_t copied = 0;
        std::size_t at = run(r);
        for (bool copy = false; sum < width; copy = !copy) {
            if (at >= end)
                return false;
            sum += data[at];
            copied += copy ? data[at] : 0;
            ++at;
        }
        if (sum != width || copied * bytesPerPixel != pixel(r + 1) - pixel(r))
            return false;
    }
    return true;
}

// Counts that add up to width: runs of up to maxRun, zero counts now and
// then.
std::vector<uint8_t> RandomCounts(int32_t width, int32_t maxRun, std::mt19937& rng)
{
    std::vector<uint8_t> counts;
    int32_t left = width;
    while (left > 0) {
        int32_t c = rng() % 9 == 0 ? 0 : 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(maxRun));
        if (c > left)
            c = left;
        counts.push_back(static_cast<uint8_t>(c));
        left -= c;
    }
    return counts;
}

} // namespace

TEST(MMEncodedImageCheck, RowsOfEveryLengthOfListAreValid)
{
    // Lists of 1 to 70 counts cross the 16-byte steps of the sums.
    for (int32_t format : {UUImageFormat8Bit, UUImageFormat32Bit}) {
        const int32_t bpp = format == UUImageFormat8Bit ? 1 : 4;
        for (int32_t n = 1; n <= 70; ++n) {
            std::vector<Row> rows(3);
            for (Row& row : rows)
                row.counts.assign(static_cast<std::size_t>(n), 1);
            const std::vector<uint8_t> data = Encode(rows, n, bpp);
            EXPECT_TRUE(Image(data, n, 3, format).IsValid()) << n;
        }
    }
}

TEST(MMEncodedImageCheck, CountsAreSummedOnlyUntilTheyReachTheWidth)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> counts;
        std::vector<uint8_t> padding;
        bool valid;
    };
    const Case cases[] = {
        {"exact", {2, 3, 1}, {}, true},
        {"zero counts after the width", {2, 3, 1, 0, 0}, {}, true},
        {"bytes after the width", {2, 3, 1}, {9, 200, 4}, true},
        {"a long list of bytes after the width", {6}, std::vector<uint8_t>(40, 0xEE), true},
        {"short of the width", {2, 3}, {}, false},
        {"past the width", {2, 5}, {}, false},
        {"past the width by the last count", {2, 3, 2}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows = {{{1, 5}, {}}, {c.counts, c.padding}, {{6}, {}}};
        std::vector<uint8_t> data = Encode(rows, 6, 4);
        EXPECT_EQ(Image(data, 6, 3, UUImageFormat32Bit).IsValid(), c.valid) << c.what;
        EXPECT_EQ(Model(data, 6, 3, 4), c.valid) << c.what;
    }
}

TEST(MMEncodedImageCheck, CopiedPixelsMustMatchThePixelBytes)
{
    // The counts of the middle row add up, but as skips and copies they copy
    // another number of pixels than its pixel bytes hold.
    std::vector<Row> rows = {{{0, 8}, {}}, {{3, 5}, {}}, {{8}, {}}};
    std::vector<uint8_t> data = Encode(rows, 8, 4);
    ASSERT_TRUE(Image(data, 8, 3, UUImageFormat32Bit).IsValid());
    std::vector<uint8_t> swapped = data;
    const uint16_t runs = GetU16(data, 2);
    std::swap(swapped[runs], swapped[runs + 1]); // 5 skipped, 3 copied
    EXPECT_FALSE(Image(swapped, 8, 3, UUImageFormat32Bit).IsValid());
    // An odd byte more or less of pixels.
    std::vector<uint8_t> moved = data;
    PutU16(moved, 2 * (3 + 1), GetU16(data, 2 * (3 + 1)) + 1);
    EXPECT_FALSE(Image(moved, 8, 3, UUImageFormat32Bit).IsValid());
}

TEST(MMEncodedImageCheck, AClearPictureEndsItsListsAtTheEndOfTheData)
{
    // Nothing is copied, so the last row's list runs to the last byte, a
    // skip (an odd number of counts) that a damage makes too long.
    for (int32_t n : {1, 5, 15, 17, 31, 33, 41}) {
        std::vector<Row> rows(4);
        for (Row& row : rows)
            for (int32_t k = 0; k < n; ++k)
                row.counts.push_back(k % 2 == 0 ? 2 : 0); // skips of 2, copies of none
        const int32_t width = 2 * ((n + 1) / 2);
        const std::vector<uint8_t> data = Encode(rows, width, 1);
        ASSERT_EQ(GetU16(data, 2 * 4), data.size());
        EXPECT_TRUE(Image(data, width, 4, UUImageFormat8Bit).IsValid()) << n;
        std::vector<uint8_t> damaged = data;
        damaged.back() = 3;
        EXPECT_FALSE(Image(damaged, width, 4, UUImageFormat8Bit).IsValid()) << n;
    }
}

// Random images, and each with one byte changed, against the rule.
TEST(MMEncodedImageCheck, AgreesWithTheRuleOnRandomAndDamagedImages)
{
    std::mt19937 rng(11);
    int32_t valid = 0;
    int32_t refused = 0;
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t width = 1 + static_cast<int32_t>(rng() % 300);
        const int32_t height = 1 + static_cast<int32_t>(rng() % 6);
        const int32_t format = rng() % 2 == 0 ? UUImageFormat8Bit : UUImageFormat32Bit;
        const int32_t bpp = format == UUImageFormat8Bit ? 1 : 4;
        std::vector<Row> rows(static_cast<std::size_t>(height));
        for (Row& row : rows) {
            row.counts = RandomCounts(width, 1 + static_cast<int32_t>(rng() % 40), rng);
            if (rng() % 4 == 0)
                row.padding.assign(rng() % 20, static_cast<uint8_t>(rng()));
        }
        const std::vector<uint8_t> data = Encode(rows, width, bpp);
        ASSERT_TRUE(Model(data, width, height, bpp));
        ASSERT_TRUE(Image(data, width, height, format).IsValid()) << round;
        for (int32_t k = 0; k < 20; ++k) {
            std::vector<uint8_t> damaged = data;
            const std::size_t at = rng() % damaged.size();
            damaged[at] = static_cast<uint8_t>(damaged[at] + 1 + rng() % 255);
            const bool expected = Model(damaged, width, height, bpp);
            ASSERT_EQ(Image(damaged, width, height, format).IsValid(), expected)
                << "round " << round << " byte " << at;
            (expected ? valid : refused) += 1;
        }
    }
    // Both answers were asked for many times.
    EXPECT_GT(valid, 300);
    EXPECT_GT(refused, 1000);
}
