#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "foundation/af/AFBufferedInputFromAsyncFile.h"
#include "foundation/al/ALTime.h"
#include "foundation/uu/UUMemoryStream.h"

namespace {

std::vector<uint8_t> Pattern(int n)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
    return v;
}

// A file of patterned bytes and one input over a region of it; the manager
// runs no worker, so the tests pulse the task by hand.
struct Rig {
    Rig(int32_t fileSize, int32_t ringSize, int32_t chunk, int32_t base, int32_t length, bool prefilled = false)
        : data(Pattern(fileSize)), file(data.data(), fileSize), ring(static_cast<size_t>(ringSize)),
          input(&manager, ring.data(), ringSize, chunk, &file, base, length, &fileLock, prefilled), base_(base)
    {
    }
    ~Rig() { input.Detach(); }

    // The bytes Peek offers now.
    std::vector<uint8_t> Offered()
    {
        const uint8_t* p = nullptr;
        const int32_t n = input.Peek(&p);
        return std::vector<uint8_t>(p, p + n);
    }
    std::vector<uint8_t> Region(int32_t from, int32_t n) const
    {
        return std::vector<uint8_t>(data.begin() + base_ + from, data.begin() + base_ + from + n);
    }

    std::vector<uint8_t> data;
    UUMemoryStream file;
    ALCriticalSection fileLock;
    std::vector<uint8_t> ring;
    AFPulseTaskManager manager;
    AFBufferedInputFromAsyncFile input;
    int32_t base_;
};

// A plain stream over an input the test keeps (the rig owns its input).
struct Borrowed : UUBufferedInput {
    explicit Borrowed(UUBufferedInput* in) : in_(in) {}
    bool IsBigEndian() const override { return in_->IsBigEndian(); }
    bool AtEnd() const override { return in_->AtEnd(); }
    int32_t GetPosition() const override { return in_->GetPosition(); }
    int32_t Seek(int32_t p) override { return in_->Seek(p); }
    void Fill() override { in_->Fill(); }
    int32_t Peek(const uint8_t** d) override { return in_->Peek(d); }
    void Consume(int32_t n) override { in_->Consume(n); }
    int32_t GetError() const override { return in_->GetError(); }
    UUBufferedInput* in_;
};

TEST(AFBufferedInputFromAsyncFile, ShortRegionIsReadWholeThenSleeps)
{
    Rig rig(1000, 128, 100, 40, 60);
    EXPECT_LE(ALTimeDifference(rig.input.GetDue(), ALGetTime()), 0); // added: due at once
    EXPECT_EQ(rig.input.Pulse(), INT_MAX);
    EXPECT_EQ(rig.Offered(), rig.Region(0, 60));
    EXPECT_EQ(rig.input.Pulse(), INT_MAX);
}

TEST(AFBufferedInputFromAsyncFile, FullRingWaitsAndConsumeReopensIt)
{
    Rig rig(1000, 128, 64, 100, 300);
    EXPECT_EQ(rig.input.Pulse(), 0);
    EXPECT_EQ(rig.input.Pulse(), 250); // 128 bytes: the ring is full
    EXPECT_EQ(rig.input.GetFillPosition(), 128);
    rig.input.Consume(1);
    EXPECT_LE(ALTimeDifference(rig.input.GetDue(), ALGetTime()), 0); // due now
    EXPECT_EQ(rig.input.Pulse(), 250);
    EXPECT_EQ(rig.input.GetFillPosition(), 129);

    // At the wrap Peek offers up to the ring's end, then the ring's start.
    EXPECT_EQ(rig.Offered(), rig.Region(1, 127));
    rig.input.Consume(127);
    EXPECT_EQ(rig.Offered(), rig.Region(128, 1));
    EXPECT_EQ(rig.ring[0], rig.data[100 + 128]);
}

TEST(AFBufferedInputFromAsyncFile, SeekInsideKeepsOutsideRefills)
{
    Rig rig(1000, 128, 64, 0, 500);
    rig.input.Pulse();
    rig.input.Pulse();
    ASSERT_EQ(rig.input.GetFillPosition(), 128);
    EXPECT_EQ(rig.input.Seek(100), 100);
    EXPECT_EQ(rig.input.GetFillPosition(), 128);
    EXPECT_EQ(rig.Offered(), rig.Region(100, 28));
    // Before the read position: the window is dropped.
    EXPECT_EQ(rig.input.Seek(50), 50);
    EXPECT_EQ(rig.input.GetFillPosition(), 50);
    EXPECT_TRUE(rig.Offered().empty());
    rig.input.Pulse();
    EXPECT_EQ(rig.Offered(), rig.Region(50, 64));
    // At the fill position: dropped too (nothing buffered there).
    EXPECT_EQ(rig.input.Seek(114), 114);
    EXPECT_EQ(rig.input.GetFillPosition(), 114);
    EXPECT_EQ(rig.input.Seek(9999), 500);
    EXPECT_TRUE(rig.input.AtEnd());
}

TEST(AFBufferedInputFromAsyncFile, PrefilledStartAndSynchronousFill)
{
    Rig rig(1000, 64, 16, 10, 100, true);
    EXPECT_EQ(rig.input.GetFillPosition(), 64);
    Rig empty(1000, 64, 16, 10, 100);
    uint8_t out[100] = {};
    // Through a plain stream: without wait an empty ring gives nothing; with
    // wait it fills synchronously.
    UUInputFromBufferedInput stream(UUOwned<UUBufferedInput>(ALMake<Borrowed>(&empty.input)));
    EXPECT_EQ(stream.Read(out, 100, false), 0);
    EXPECT_EQ(stream.Read(out, 100, true), 100);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 100), empty.Region(0, 100));
    EXPECT_EQ(stream.GetError(), 0);
}

// A region that runs past the end of a cut file: the bytes in front of the
// cut are offered (also those of the chunk that runs past it), then the
// error.
TEST(AFBufferedInputFromAsyncFile, CutFileOffersWhatWasReadThenTheError)
{
    // The region runs 200 bytes past the end of the file.
    Rig rig(1000, 256, 64, 900, 300);
    int pulses = 0;
    while (rig.input.Pulse() != INT_MAX && pulses < 100)
        ++pulses;
    EXPECT_LT(pulses, 100);
    EXPECT_EQ(rig.input.GetFillPosition(), 100); // the chunk at 964 brought 36 bytes
    EXPECT_EQ(rig.Offered(), rig.Region(0, 100));
    EXPECT_EQ(rig.input.GetError(), 0);
    rig.input.Consume(60);
    EXPECT_EQ(rig.input.GetError(), 0);
    rig.input.Consume(40);
    EXPECT_EQ(rig.input.GetError(), 38);
    // Nothing more is offered and a waiting reader does not spin.
    rig.input.Fill();
    EXPECT_TRUE(rig.Offered().empty());
    EXPECT_FALSE(rig.input.AtEnd());

    // A reader gets every byte before the cut, then the error.
    Rig again(1000, 256, 64, 900, 300);
    UUInputFromBufferedInput stream(UUOwned<UUBufferedInput>(ALMake<Borrowed>(&again.input)));
    uint8_t out[300] = {};
    EXPECT_EQ(stream.Read(out, 300, true), 100);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 100), again.Region(0, 100));
    EXPECT_EQ(stream.GetError(), 38);
}

// Without a file lock nothing can be read: the input reports a bad argument
// instead of reading unguarded.
TEST(AFBufferedInputFromAsyncFile, MissingFileLockIsABadArgument)
{
    std::vector<uint8_t> data = Pattern(100);
    UUMemoryStream file(data.data(), 100);
    std::vector<uint8_t> ring(64);
    AFPulseTaskManager manager;
    AFBufferedInputFromAsyncFile input(&manager, ring.data(), 64, 16, &file, 0, 100, nullptr, false);
    EXPECT_EQ(input.Pulse(), INT_MAX);
    input.Fill();
    const uint8_t* p = nullptr;
    EXPECT_EQ(input.Peek(&p), 0);
    EXPECT_EQ(input.GetError(), UUInputErrorInvalidData);
    input.Detach();
}

TEST(AFBufferedInputFromAsyncFile, ConsumerAndWorkerAgreeUnderLoad)
{
    const int32_t size = 200000;
    std::vector<uint8_t> data = Pattern(size + 333);
    UUMemoryStream file(data.data(), static_cast<int32_t>(data.size()));
    ALCriticalSection fileLock;
    std::vector<uint8_t> ring(4096);
    AFPulseTaskManager manager;
    ASSERT_TRUE(manager.Start());
    auto* input = ALMake<AFBufferedInputFromAsyncFile>(&manager, ring.data(), 4096, 1000, &file, 333, size,
                                                       &fileLock, false);
    UUInputFromBufferedInput stream{UUOwned<UUBufferedInput>(input)};

    std::mt19937 random(99);
    std::vector<uint8_t> out(5000);
    int32_t position = 0;
    int seeks = 0;
    while (position < size) {
        if (random() % 40 == 0 && seeks < 20) {
            position = static_cast<int32_t>(random() % size);
            ASSERT_EQ(stream.Seek(position), position);
            ++seeks;
        }
        const int32_t want = 1 + static_cast<int32_t>(random() % 5000);
        const int32_t got = stream.Read(out.data(), want, true);
        ASSERT_EQ(got, std::min(want, size - position));
        for (int32_t i = 0; i < got; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], data[static_cast<size_t>(333 + position + i)]) << position + i;
        position += got;
    }
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.GetError(), 0);
    manager.Stop();
}

// A file that answers at any offset with the low byte of the offset, so a
// region can end at the largest position a 32-bit offset can name.
class EndlessFile : public UUStandardRandomAccessStream {
public:
    bool Read(void* buffer, int32_t n) override
    {
        if (GetError() != 0)
            return false;
        auto* out = static_cast<uint8_t*>(buffer);
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(position_ + i);
        position_ += n;
        return true;
    }
    bool Write(const void*, int32_t) override { return Fail(UUStreamErrorShortWrite); }
    bool Seek(int64_t distance, int32_t origin, int64_t* position = nullptr) override
    {
        if (GetError() != 0 || origin != UUSeekStart)
            return Fail(UUStreamErrorBadParameter);
        position_ = distance;
        if (position != nullptr)
            *position = position_;
        return true;
    }

private:
    int64_t position_ = 0;
};

TEST(AFBufferedInputFromAsyncFile, RegionEndingNearTheLargestOffset)
{
    EndlessFile file;
    ALCriticalSection fileLock;
    std::vector<uint8_t> ring(128);
    AFPulseTaskManager manager;
    AFBufferedInputFromAsyncFile input(&manager, ring.data(), 128, 64, &file, 0, INT32_MAX, &fileLock, false);
    const int32_t from = INT32_MAX - 100;
    ASSERT_EQ(input.Seek(from), from);
    // One chunk leaves room in the ring and bytes in the region: go on at once.
    EXPECT_EQ(input.Pulse(), 0);
    EXPECT_EQ(input.GetFillPosition(), from + 64);
    EXPECT_EQ(input.Pulse(), INT_MAX);
    EXPECT_EQ(input.GetFillPosition(), INT32_MAX);
    const uint8_t* p = nullptr;
    const int32_t offered = input.Peek(&p);
    ASSERT_GT(offered, 0);
    EXPECT_EQ(p[0], static_cast<uint8_t>(from));
    input.Detach();
}

} // namespace
