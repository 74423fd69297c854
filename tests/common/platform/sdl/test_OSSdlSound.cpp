// The SDL output, on SDL's own audio thread and the real clock. SDL's disk
// driver writes what the callback was fed to a file, so the bytes a listener
// would have heard can be checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/OSSound.h"
#include "support/platform/ScopedEnvironment.h"

namespace {

// Polls the status every 5 ms until it reads 0, and gives up with false once the deadline has
// passed, so a stalled audio thread fails the test instead of hanging it.
bool WaitUntilStopped(OSSoundBuffer& buffer, int32_t milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (buffer.GetStatus() != 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(OSSdlSound, WhatTheCallbackIsFedIsTheBufferSampleForSample)
{
    // The process id in the name keeps test processes running at the same time from writing to one
    // file. A leftover of that name is removed first, so old samples cannot be read as new ones.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("sdl_sound_" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(file);
    {
        // The variables must be set before the device is opened and its format chosen, because
        // they steer which output and which SDL driver it gets.
        ScopedEnvironment headless("ADVENTURE_HEADLESS", "0");
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment output("SDL_DISKAUDIOFILE", file.c_str());
        std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
        const OSSoundFormat format{22050, 1, 16};
        ASSERT_TRUE(device->SetPrimaryFormat(format));
        if (std::strcmp(device->GetOutputName(), "sdl") != 0)
            GTEST_SKIP() << "SDL has no disk audio driver here";
        // 0.2 s of a ramp that cannot be mistaken for silence.
        std::vector<int16_t> ramp(4410);
        // The values run from 1 to 30000 and are never 0: index 2307 gives 29992 and index 2308
        // wraps to 5. The first nonzero sample in the file therefore marks the start of the ramp.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<int16_t>(1 + (i * 13) % 30000);
        // 4410 samples of 2 bytes make 8820 bytes. The lock below covers the whole buffer from
        // offset 0, so it has no second region to ask for.
        std::unique_ptr<OSSoundBuffer> buffer(device->CreateBuffer(format, 8820));
        ASSERT_NE(buffer, nullptr);
        void* first = nullptr;
        uint32_t firstBytes = 0;
        ASSERT_TRUE(buffer->Lock(0, 8820, &first, &firstBytes, nullptr, nullptr));
        std::memcpy(first, ramp.data(), 8820);
        buffer->Unlock();
        buffer->Play(false);
        EXPECT_TRUE(WaitUntilStopped(*buffer, 5000));
        // Buffer and device are released, in that order, before the file is read, so that the
        // output is finished with it.
        buffer.reset();
        device.reset();

        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<int16_t> heard(bytes.size() / 2);
        std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
        // The callback may have written silence before Play took effect, so the comparison starts
        // at the first nonzero sample rather than at the file's beginning.
        const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
        ASSERT_GE(heard.end() - start, static_cast<std::ptrdiff_t>(ramp.size()));
        EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), start));
        EXPECT_TRUE(std::all_of(start + static_cast<std::ptrdiff_t>(ramp.size()), heard.end(),
                                [](int16_t v) { return v == 0; }));
    }
    std::filesystem::remove(file);
}

TEST(OSSdlSound, MixesOnSdlsThreadWhileTheOwnerRefillsAndReopensOnAFormatChange)
{
    ScopedEnvironment headless("ADVENTURE_HEADLESS", "0");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<OSSoundDevice> device(OSOpenSoundDevice());
    ASSERT_TRUE(device->SetPrimaryFormat({44100, 2, 16}));
    if (std::strcmp(device->GetOutputName(), "sdl") != 0)
        GTEST_SKIP() << "SDL has no dummy audio driver here";
    // Two looping rings at other rates, refilled behind their cursors as a
    // streaming channel does, while SDL pulls from them.
    std::unique_ptr<OSSoundBuffer> a(device->CreateBuffer({22050, 1, 16}, 8192));
    std::unique_ptr<OSSoundBuffer> b(device->CreateBuffer({11025, 2, 8}, 4096));
    a->Play(true);
    b->Play(true);
    // For each ring: the byte offset up to which it has been refilled, how often its play cursor
    // was seen to move, and where the cursor was last seen.
    uint32_t written[2] = {0, 0};
    uint32_t moved[2] = {0, 0};
    uint32_t last[2] = {0, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        OSSoundBuffer* buffers[2] = {a.get(), b.get()};
        for (int i = 0; i < 2; ++i) {
            uint32_t play = 0;
            ASSERT_TRUE(buffers[i]->GetCurrentPosition(&play, nullptr));
            if (play != last[i])
                ++moved[i];
            last[i] = play;
            const uint32_t size = buffers[i]->GetSize();
            // The bytes played since the last refill. Adding the size first keeps the unsigned
            // subtraction from going below zero: with play 100, written 8000 and size 8192 this is
            // 292, which the lock splits into 192 bytes up to the end and 100 from the start.
            const uint32_t n = (play + size - written[i]) % size;
            if (n == 0)
                continue;
            void* p1 = nullptr;
            void* p2 = nullptr;
            uint32_t n1 = 0;
            uint32_t n2 = 0;
            ASSERT_TRUE(buffers[i]->Lock(written[i], n, &p1, &n1, &p2, &n2));
            std::memset(p1, 0x40, n1);
            if (n2 > 0)
                std::memset(p2, 0x40, n2);
            ASSERT_TRUE(buffers[i]->Unlock());
            written[i] = (written[i] + n) % size;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_GT(moved[0], 2u);
    EXPECT_GT(moved[1], 2u);
    // A new output format reopens SDL's device; the buffers play on.
    ASSERT_TRUE(device->SetPrimaryFormat({22050, 1, 16}));
    EXPECT_STREQ(device->GetOutputName(), "sdl");
    uint32_t before = 0;
    a->GetCurrentPosition(&before, nullptr);
    // In 100 ms this ring plays about 4410 of its 8192 bytes, less than one round, so the cursor
    // cannot come back to the same place and hide the movement.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint32_t after = 0;
    a->GetCurrentPosition(&after, nullptr);
    EXPECT_NE(before, after);
    a.reset();
    b.reset();
}

} // namespace
