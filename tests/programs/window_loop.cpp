// A small program that runs the window thread's message loop through the
// application's run loop, on the SDL2 backend or, with ADVENTURE_HEADLESS=1,
// on the headless one. Its window draws a moving bar on a timer for a number
// of frames (--frames N, default 120) and then closes itself, which ends the
// loop. Exit code 0 on success, 1 on failure, 77 when no display can be had.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/af/AFApplication.h"
#include "foundation/af/AFError.h"
#include "foundation/af/AFWindow.h"
#include "platform/OSBackend.h"
#include "platform/OSDisplay.h"

namespace {

int32_t gFrames = 120;

class BarWindow : public AFWindow {
public:
    BarWindow() : AFWindow(Descriptor())
    {
        if (GetWindow() != nullptr) {
            SetTitle("Window loop");
            OSSetTimer(GetWindow(), 1, 16);
        }
    }

    bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                       int64_t* result) override
    {
        if (message == OSM_TIMER && wparam == 1) {
            Draw();
            if (++frame_ >= gFrames) {
                OSKillTimer(window, 1);
                OSPostMessage(window, OSM_CLOSE, 0, 0);
            }
            return true;
        }
        return AFWindow::HandleMessage(window, message, wparam, lparam, result);
    }

private:
    static AFWindowDescriptor Descriptor()
    {
        AFWindowDescriptor d;
        d.windowClass = &AFDefaultWindowClass;
        d.box = UUBoxBase(0, 0, OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT);
        d.style = OS_WS_POPUP | OS_WS_VISIBLE;
        return d;
    }

    void Draw()
    {
        OSFrameBufferAccess fb = OSLockFrameBuffer();
        const int32_t bar = (frame_ * 8) % fb.width;
        for (int32_t y = 0; y < fb.height; ++y)
            for (int32_t x = 0; x < fb.width; ++x)
                fb.pixels[y * fb.pitch + x] = x >= bar && x < bar + 32 ? 0x00F0C020u : 0x00102040u;
        OSUnlockFrameBuffer(0, 0, fb.width, fb.height);
        OSPresentFrameBuffer();
    }

    int32_t frame_ = 0;
};

class LoopApplication : public AFApplication {
public:
    using AFApplication::AFApplication;
    bool OpenDefault() override
    {
        auto* window = new (GetAllocator(), true) BarWindow;
        if (window->GetWindow() == nullptr) {
            delete window;
            return AFFailWithoutError();
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            gFrames = std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[i + 1]) : 1;
    if (!OSInstallDefaultBackend()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "window_loop: the window system cannot start\n");
        return display == nullptr || display[0] == '\0' ? 77 : 1;
    }
    std::printf("window_loop: %s backend, %d frames\n", OSGetBackend()->GetName(), gFrames);
    const bool screenSaver = OSIsScreenSaverEnabled();
    OSSetScreenSaverEnabled(false);

    ALAllocator allocator;
    auto* application = new (&allocator, true) LoopApplication(&allocator);
    const bool ok = application->Run();
    delete application;

    OSSetScreenSaverEnabled(screenSaver);
    OSRemoveBackend();
    return ok ? 0 : 1;
}
