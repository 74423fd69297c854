#pragma once
// Checks shared by the tests of the save packages (gtest only).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uu/UUMemoryStream.h"

// The bytes a package writes.
template <class Package>
std::vector<uint8_t> WrittenBytes(const Package& package)
{
    UUMemoryStream out;
    EXPECT_TRUE(package.Write(out));
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetCount());
}

// Reads bytes into a package, in the byte order a file's mark "MM" sets when
// big is true; true when the read succeeded and took every byte.
template <class Package>
bool ReadBytes(Package& package, const std::vector<uint8_t>& bytes, bool big = false)
{
    UUMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (big)
        in.SetByteOrder(UUByteOrderBigEndian);
    return package.Read(in) && in.GetPosition() == static_cast<int64_t>(bytes.size());
}

// A package's stored form: reading the little-endian bytes and writing gives
// them back; reading the same values in big-endian form writes the
// little-endian bytes; every shorter prefix fails the read. make() gives a
// new package.
template <class Make>
void ExpectStoredForm(Make make, const std::vector<uint8_t>& little, const std::vector<uint8_t>& big)
{
    {
        auto package = make();
        ASSERT_TRUE(ReadBytes(package, little)) << "little-endian form";
        EXPECT_EQ(WrittenBytes(package), little);
    }
    {
        auto package = make();
        ASSERT_TRUE(ReadBytes(package, big, true)) << "big-endian form";
        EXPECT_EQ(WrittenBytes(package), little);
    }
    for (size_t n = 0; n < little.size(); ++n) {
        auto package = make();
        const std::vector<uint8_t> prefix(little.begin(), little.begin() + static_cast<std::ptrdiff_t>(n));
        UUMemoryStream in(prefix.data(), static_cast<int32_t>(prefix.size()));
        EXPECT_FALSE(package.Read(in)) << "cut to " << n << " bytes";
    }
}
