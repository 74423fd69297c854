// Opens, draws into and closes a real SDL window. Needs a display (CI runs it
// under Xvfb); without any it skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/OSBackend.h"
#include "platform/OSDisplay.h"
#include "platform/OSInput.h"
#include "platform/OSWindow.h"

namespace {

bool HaveDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

int gPainted = 0;

int64_t SmokeProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == 0x9010) {
        OSFrameBufferAccess fb = OSLockFrameBuffer();
        for (int32_t y = 0; y < fb.height; ++y)
            for (int32_t x = 0; x < fb.width; ++x)
                fb.pixels[y * fb.pitch + x] = ((x / 40 + y / 40) & 1) != 0 ? 0x00FFCC00u : 0x00003366u;
        OSUnlockFrameBuffer(0, 0, fb.width, fb.height);
        OSPresentFrameBuffer();
        ++gPainted;
        return 0;
    }
    return OSDefWindowProc(window, message, wparam, lparam);
}

TEST(SdlSmoke, OpensDrawsIntoAndClosesARealWindow)
{
    if (!HaveDisplay())
        GTEST_SKIP() << "no display to open a window on";
    ASSERT_TRUE(OSInstallBackend(OSMakeSdlBackend())) << "a display is set but SDL cannot open it";
    ASSERT_STREQ(OSGetBackend()->GetName(), "sdl2");

    OSWindowClassInfo info;
    info.name = "SdlSmokeClass";
    info.windowProc = &SmokeProc;
    OSRegisterWindowClass(info);
    OSWindowHandle frame =
        OSCreateWindow("SdlSmokeClass", OS_WS_POPUP | OS_WS_VISIBLE, 0, OSRect{0, 0, 640, 480}, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    OSSetWindowText(frame, "Smoke \xE9t\xE9");

    const OSDisplayMode desktop = OSGetCurrentDisplayMode();
    EXPECT_GT(desktop.width, 0);
    EXPECT_TRUE(OSSetDisplayMode({640, 480, 32}));
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{640, 480, 32}));

    // A post from another thread wakes the main thread's wait, which also
    // serves SDL's events; the window draws and presents in answer.
    std::thread poster([frame] { OSPostMessage(frame, 0x9010, 0, 0); });
    OSMessage m;
    for (int guard = 0; guard < 1000 && gPainted == 0; ++guard) {
        ASSERT_TRUE(OSGetWindowMessage(m));
        OSDispatchMessage(m);
    }
    poster.join();
    EXPECT_EQ(gPainted, 1);

    // A present from another thread is shown by the main thread's loop.
    std::thread([] {
        OSFrameBufferAccess fb = OSLockFrameBuffer();
        fb.pixels[0] = 0x00FFFFFFu;
        OSUnlockFrameBuffer(0, 0, 1, 1);
        OSPresentFrameBuffer();
    }).join();
    OSWaitWindowMessage(20);
    while (OSPeekWindowMessage(m, true))
        OSDispatchMessage(m);

    OSRestoreDisplayMode();
    EXPECT_EQ(OSGetCurrentDisplayMode(), desktop);

    // The close request closes the frame through its procedure.
    OSInputCloseRequest(0);
    for (int guard = 0; guard < 1000 && OSIsWindow(frame); ++guard) {
        if (OSPeekWindowMessage(m, true))
            OSDispatchMessage(m);
    }
    EXPECT_FALSE(OSIsWindow(frame));
    OSRemoveBackend();
    EXPECT_EQ(OSGetBackend(), nullptr);
}

} // namespace
