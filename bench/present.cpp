// What a present of the frame buffer costs the program through the SDL
// backend: processor time of the whole process (every thread, so a software
// renderer's own threads count too) per frame, for a frame that changed
// whole and for one that changed in a 32 x 32 square, in a window of the
// picture's size and full screen (the picture scaled to the screen, as the
// programs show it). Needs a display; run
// under a virtual one for the figures of a machine without a GPU (naming the
// X11 driver, so a display that cannot be reached is an error rather than
// SDL's offscreen driver):
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bench/bench_present
// The counter cpu_ms is processor milliseconds per present; the time is the
// wall time of a present. The X server's own work is its process's, not
// counted here.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>

#include "platform/OSBackend.h"
#include "platform/OSDisplay.h"
#include "platform/OSWindow.h"

namespace {

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The SDL backend with a visible 640 x 480 frame window, made once for the
// whole run: a virtual X server resets when its last client leaves, and a
// connection made meanwhile fails.
bool ShowWindow()
{
    static const bool shown = [] {
        if (!OSInstallBackend(OSMakeSdlBackend()))
            return false;
        OSWindowClassInfo info;
        info.name = "PresentBenchClass";
        info.windowProc = &OSDefWindowProc;
        OSRegisterWindowClass(info);
        return OSCreateWindow(info.name, OS_WS_POPUP | OS_WS_VISIBLE, 0,
                              OSRect{0, 0, OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT}, nullptr, nullptr) != nullptr;
    }();
    return shown;
}

// Each frame writes the box (a new shade each time), ends the write with
// the box as the changed part, and presents.
void BM_Present(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    const bool fullScreen = state.range(1) != 0;
    const int32_t width = side == 0 ? OS_PICTURE_WIDTH : side;
    const int32_t height = side == 0 ? OS_PICTURE_HEIGHT : side;
    if (!ShowWindow()) {
        state.SkipWithError("no display for the SDL backend");
        return;
    }
    if (!fullScreen) {
        OSRestoreDisplayMode();
    } else if (!OSSetDisplayMode({OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, 32})) {
        state.SkipWithError("no full-screen mode");
        return;
    }
    // A first whole frame, so the window holds a picture before timing.
    {
        const OSFrameBufferAccess f = OSLockFrameBuffer();
        for (int32_t i = 0; i < f.pitch * f.height; ++i)
            f.pixels[i] = 0x00204060u;
        OSUnlockFrameBuffer(0, 0, f.width, f.height);
        OSPresentFrameBuffer();
    }
    const int32_t left = (OS_PICTURE_WIDTH - width) / 2;
    const int32_t top = (OS_PICTURE_HEIGHT - height) / 2;
    uint32_t shade = 0;
    double processor = 0;
    for (auto _ : state) {
        const OSFrameBufferAccess f = OSLockFrameBuffer();
        shade = (shade + 0x010305u) & 0x00FFFFFFu;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x)
                f.pixels[y * f.pitch + x] = shade ^ static_cast<uint32_t>(x * 3 + y);
        OSUnlockFrameBuffer(left, top, left + width, top + height);
        const double w0 = WallSeconds();
        const double p0 = ProcessSeconds();
        OSPresentFrameBuffer();
        const double p1 = ProcessSeconds();
        const double w1 = WallSeconds();
        processor += p1 - p0;
        state.SetIterationTime(w1 - w0);
    }
    state.counters["cpu_ms"] = state.iterations() > 0 ? 1000.0 * processor / static_cast<double>(state.iterations()) : 0;
}
// side 0: the whole frame; otherwise the side of the changed square.
BENCHMARK(BM_Present)
    ->ArgNames({"side", "full_screen"})
    ->ArgsProduct({{0, 32}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
