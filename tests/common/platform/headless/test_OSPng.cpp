/*
 * Checks that OSWritePng returns false for a null path, a zero size, a first size above the last,
 * and a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/OSPng.h"

namespace {

TEST(Png, RefusesWhatItCannotWrite)
{
    uint32_t pixel = 0;
    EXPECT_FALSE(OSWritePng(nullptr, &pixel, 1, 1, 1));
    EXPECT_FALSE(OSWritePng("/tmp/x.png", &pixel, 0, 1, 1));
    EXPECT_FALSE(OSWritePng("/tmp/x.png", &pixel, 2, 1, 1));
    EXPECT_FALSE(OSWritePng("/nonexistent-folder/x.png", &pixel, 1, 1, 1));
}

} // namespace
