/*
 * Checks that a loader source passes seeking and reading on to the stream it owns, and in which
 * order it lets things go at the end. Two small helpers write to a shared log when they are called
 * or destroyed, so the order can be compared as a list. The last test covers byte-coded data,
 * where positions count decoded bytes, two for each code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uu/UUSoundBytes.h"
#include "mmfw/sound/MMSoundSource.h"

namespace {

// A stream that notes when it goes.
class NotingStream : public UUInputFromBufferedInput {
public:
    NotingStream(std::vector<uint8_t>* bytes, std::vector<std::string>* log)
        : UUInputFromBufferedInput(UUOwned<UUBufferedInput>(
              ALMake<UUBufferedInputFromMemory>(bytes->data(), static_cast<int32_t>(bytes->size()), true))),
          log_(log)
    {
    }
    ~NotingStream() override { log_->push_back("stream"); }

private:
    std::vector<std::string>* log_;
};

// The call and the deletion are logged apart, which shows that the source runs the callback and
// then deletes it.
struct NotingRelease : public UUCallback {
    explicit NotingRelease(std::vector<std::string>* log) : log_(log) {}
    void Call() override { log_->push_back("release"); }
    ~NotingRelease() override { log_->push_back("callback deleted"); }
    std::vector<std::string>* log_;
};

TEST(MMLoaderSoundSource, ForwardsToItsStreamAndReleasesAfterDeletingIt)
{
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    std::vector<std::string> log;
    {
        MMLoaderSoundSource source(0x1A, UUOwned<UUInputStream>(ALMake<NotingStream>(&bytes, &log)),
                                   ALMake<NotingRelease>(&log));
        EXPECT_EQ(source.GetFormat(), 0x1Au);
        // The stored bytes are big-endian; the source's are the machine's.
        EXPECT_FALSE(source.IsBigEndian());
        EXPECT_EQ(source.Seek(2), 2);
        uint8_t out[8] = {};
        // Eight bytes are asked for, but only 6 - 2 = 4 are left after the seek.
        EXPECT_EQ(source.Read(out, 8, true), 4);
        EXPECT_EQ(out[0], 3);
        EXPECT_TRUE(source.AtEnd());
        EXPECT_EQ(source.GetPosition(), 6);
        // A seek past the end stops at the end and returns the position reached.
        EXPECT_EQ(source.Seek(100), 6);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"stream", "release", "callback deleted"}));

    // Without a callback, only the stream's end is logged.
    log.clear();
    { MMLoaderSoundSource source(1, UUOwned<UUInputStream>(ALMake<NotingStream>(&bytes, &log)), nullptr); }
    EXPECT_EQ(log, (std::vector<std::string>{"stream"}));
}

TEST(MMLoaderSoundSource, AByteCodedSourceSeeksToWholeSamples)
{
    std::vector<uint8_t> codes = {0x05, 0x30, 0xB0, 0x30};
    MMLoaderSoundSource source(
        1, UUOwned<UUInputStream>(ALMake<UUSoundBytesUncompressFromBufferedInput>(
               UUOwned<UUBufferedInput>(ALMake<UUBufferedInputFromMemory>(codes.data(), 4)), 1)),
        nullptr);
    // Byte 3 is inside sample 1: the input goes to code 1, reported as 2.
    EXPECT_EQ(source.Seek(3), 2);
    int16_t out[3] = {};
    EXPECT_EQ(source.Read(out, 6, true), 6);
    // The predictor starts again from 0.
    EXPECT_EQ(out[0], 2048);
    // The second code takes back the 2048 that the first one added.
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 2048);
    // Four codes make 8 decoded bytes, so 9 is held to the end.
    EXPECT_EQ(source.Seek(9), 8);
}

} // namespace
