/*
 * Drives the headless platform backend through the OS calls a program would use and reads back
 * what the backend recorded or shows. The smoke test runs the full path: injected mouse input
 * becomes queued messages, dispatch reaches PaintingProc, which draws and presents, and the
 * presented pixels are checked and written as a PNG. Each test builds its own harness before its
 * first OS call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/OSCursor.h"
#include "platform/OSDisplay.h"
#include "platform/OSInput.h"
#include "platform/OSMessageBox.h"
#include "platform/OSWindow.h"
#include "platform/headless/OSPng.h"
#include "support/platform/HeadlessHarness.h"

namespace {

// Counts its calls through context, which must point to an int, and answers by caption: No for a
// box captioned Ask, OK for any other.
int32_t AnswerNo(const OSHeadlessBackend::MessageBoxRecord& box, void* context)
{
    ++*static_cast<int*>(context);
    return box.caption == "Ask" ? OS_IDNO : OS_IDOK;
}

TEST(HeadlessBackend, MessageBoxesAreRecordedAndAnsweredByThePolicy)
{
    HeadlessHarness harness;
    EXPECT_EQ(OSMessageBox(nullptr, "Disc?", "Prompt", OS_MB_OK), OS_IDOK);
    EXPECT_EQ(OSMessageBox(nullptr, "Quit?", "Ask", OS_MB_YESNO), OS_IDYES);
    int asked = 0;
    harness.Backend().SetMessageBoxPolicy(&AnswerNo, &asked);
    EXPECT_EQ(OSMessageBox(nullptr, "Quit?", "Ask", OS_MB_YESNO), OS_IDNO);
    // Code-page text becomes UTF-8 at the edge.
    EXPECT_EQ(OSMessageBox(nullptr, "Erreur syst\xE8me", "Caf\xE9", OS_MB_OK | OS_MB_ICONERROR), OS_IDOK);
    // Four boxes so far, but only the two shown after the policy was set reached AnswerNo.
    EXPECT_EQ(asked, 2);
    const auto boxes = harness.Backend().GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Disc?");
    EXPECT_EQ(boxes[2].answer, OS_IDNO);
    EXPECT_EQ(boxes[3].text, "Erreur syst\xC3\xA8me");
    EXPECT_EQ(boxes[3].caption, "Caf\xC3\xA9");
    EXPECT_EQ(boxes[3].flags, OS_MB_OK | OS_MB_ICONERROR);
    // A box from another thread is recorded the same way.
    std::thread([] { OSMessageBox(nullptr, "from a thread", "T", OS_MB_OK); }).join();
    EXPECT_EQ(harness.Backend().GetMessageBoxes().size(), 5u);
}

TEST(HeadlessBackend, OffersTheModeListTheTestSets)
{
    HeadlessHarness harness;
    const OSDisplayMode modes[] = {{800, 600, 8}, {1024, 768, 8}};
    harness.Backend().SetDisplayModes(modes, 2, {1024, 768, 8});
    OSDisplayMode got[4];
    ASSERT_EQ(OSGetDisplayModes(got, 4), 2);
    EXPECT_EQ(got[1], (OSDisplayMode{1024, 768, 8}));
    // With no array to fill, the call still returns the number of modes, so a caller can ask for
    // the size first.
    EXPECT_EQ(OSGetDisplayModes(nullptr, 0), 2);
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1024, 768, 8}));
    EXPECT_FALSE(OSSetDisplayMode({640, 480, 32}));
    EXPECT_FALSE(OSSetDisplayMode({640, 480, 16}));
    // A depth of 0 leaves the depth open: the listed 800 x 600 mode matches and its 8 bits become
    // current.
    EXPECT_TRUE(OSSetDisplayMode({800, 600, 0}));
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{800, 600, 8}));
    OSRestoreDisplayMode();
    EXPECT_EQ(OSGetCurrentDisplayMode(), (OSDisplayMode{1024, 768, 8}));
}

TEST(HeadlessBackend, ScreenSaverAndCursors)
{
    HeadlessHarness harness;
    EXPECT_TRUE(OSIsScreenSaverEnabled());
    OSSetScreenSaverEnabled(false);
    EXPECT_FALSE(OSIsScreenSaverEnabled());
    OSSetScreenSaverEnabled(true);
    EXPECT_TRUE(OSIsScreenSaverEnabled());

    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00u);
    EXPECT_EQ(OSCreateCursor(pixels.data(), 16, 16, 16, 0), nullptr); // hot spot outside
    OSCursor* cursor = OSCreateCursor(pixels.data(), 16, 16, 3, 4);
    ASSERT_NE(cursor, nullptr);
    int32_t w, h, x, y;
    ASSERT_TRUE(OSGetCursorInfo(cursor, &w, &h, &x, &y));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // OSSetCursor returns the cursor it replaces, which is the arrow at the start.
    EXPECT_EQ(OSSetCursor(cursor), OSGetArrowCursor());
    EXPECT_EQ(OSGetCursor(), cursor);
    EXPECT_NE(harness.Backend().GetShownCursor(), nullptr);
    EXPECT_EQ(OSSetCursor(nullptr), cursor);
    EXPECT_FALSE(harness.Backend().IsCursorShown());
    OSSetCursor(cursor);
    OSDestroyCursor(cursor); // the current one: the arrow takes its place
    EXPECT_EQ(OSGetCursor(), OSGetArrowCursor());
    // For the arrow GetShownCursor gives null, so it takes IsCursorShown to tell the arrow from a
    // hidden pointer.
    EXPECT_EQ(harness.Backend().GetShownCursor(), nullptr);
    EXPECT_TRUE(harness.Backend().IsCursorShown());
}

// Paints only on a left button press and consumes that message by returning 0; everything else,
// closing included, gets the default handling.
int64_t PaintingProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == OSM_LBUTTONDOWN) {
        // Draw a 10 x 10 red square where the button went down.
        OSFrameBufferAccess fb = OSLockFrameBuffer();
        const int32_t cx = OSPointParamX(lparam);
        const int32_t cy = OSPointParamY(lparam);
        // The loops stop at the right and bottom edges of the buffer. A pixel's index is row times
        // pitch plus column, with pitch counted in pixels, not bytes.
        for (int32_t yy = cy; yy < cy + 10 && yy < fb.height; ++yy)
            for (int32_t xx = cx; xx < cx + 10 && xx < fb.width; ++xx)
                fb.pixels[yy * fb.pitch + xx] = 0x00FF0000u;
        OSUnlockFrameBuffer(cx, cy, cx + 10, cy + 10);
        OSPresentFrameBuffer();
        return 0;
    }
    return OSDefWindowProc(window, message, wparam, lparam);
}

// The headless half of the smoke test: open a window, draw into the frame
// buffer in answer to injected input, present, write a PNG and close.
TEST(HeadlessSmoke, OpensDrawsAndCloses)
{
    HeadlessHarness harness;
    OSWindowClassInfo info;
    info.name = "HeadlessSmokeClass";
    info.windowProc = &PaintingProc;
    OSRegisterWindowClass(info);
    OSWindowHandle frame =
        OSCreateWindow("HeadlessSmokeClass", OS_WS_POPUP | OS_WS_VISIBLE, 0, OSRect{0, 0, 640, 480}, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    OSSetWindowText(frame, "Smoke");
    EXPECT_TRUE(harness.Backend().IsFrameVisible());
    EXPECT_EQ(harness.Backend().GetFrameTitle(), "Smoke");

    OSInputMouseButton(OSMouseButton::Left, true, 1, 100, 200, 1234);
    OSInputMouseButton(OSMouseButton::Left, false, 1, 100, 200, 1240);
    OSMessage m;
    // The window under the pointer first chooses the cursor.
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, OSM_SETCURSOR);
    // The low 16 bits hold 1, and the bits above them the id of the mouse message that caused the
    // query.
    EXPECT_EQ(m.lparam, 1 | (int64_t{OSM_LBUTTONDOWN} << 16));
    OSDispatchMessage(m);
    ASSERT_TRUE(OSPeekWindowMessage(m, true));
    EXPECT_EQ(m.id, OSM_LBUTTONDOWN);
    EXPECT_EQ(m.time, 1234u);
    EXPECT_EQ(m.point, (OSPoint{100, 200}));
    OSDispatchMessage(m);
    harness.PumpMessages();

    // Only the press presents, so the release pumped after it leaves the count at one.
    ASSERT_EQ(harness.Backend().GetPresentCount(), 1);
    const std::vector<uint32_t> shown = harness.Backend().GetPresentedPixels();
    ASSERT_EQ(shown.size(), 640u * 480u);
    // The square covers columns 100 to 109 and rows 200 to 209: (105, 205) lies inside it and
    // (100, 199) one row above.
    EXPECT_EQ(shown[205 * 640 + 105], 0x00FF0000u);
    EXPECT_EQ(shown[199 * 640 + 100], 0u);

    const std::filesystem::path png = std::filesystem::temp_directory_path() / "headless_smoke.png";
    ASSERT_TRUE(harness.Backend().WritePresentedPng(png.string().c_str()));
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file begins with an 8-byte signature whose letters PNG stand at bytes 1 to 3.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    std::filesystem::remove(png);

    // PaintingProc leaves the close request to OSDefWindowProc, and the window is gone once the
    // messages are pumped.
    OSInputCloseRequest(0);
    harness.PumpMessages();
    EXPECT_FALSE(OSIsWindow(frame));
    EXPECT_FALSE(harness.Backend().IsFrameVisible());
    // Clean the frame buffer for whoever comes next.
    OSFrameBufferAccess fb = OSLockFrameBuffer();
    std::fill(fb.pixels, fb.pixels + fb.pitch * fb.height, 0u);
    OSUnlockFrameBuffer(0, 0, 640, 480);
}

} // namespace
