// The SDL2 backend. SDL's video, events and cursors are used on the main
// thread only; the layer carries calls from other threads over to it.
#include <SDL.h>

#include <cstring>
#include <initializer_list>

#include "platform/OSBackend.h"
#include "platform/OSCodePage.h"
#include "platform/OSInput.h"
#include "platform/OSKeyboard.h"
#include "platform/OSWindowMessages.h"
#include "platform/OSPictureMapping.h"
#include "platform/sdl/OSSdlKeys.h"

namespace {

// Start opens the video subsystem, makes the hidden window and settles once how frames are shown.
// From then on renderer_ is the switch: set, Present goes through texture_; null, it goes through
// the window's own surface. Input runs the other way: WaitEvents sleeps until something is queued,
// PumpEvents drains the queue, and Handle turns each event into picture coordinates, virtual keys
// or code page text for the OSInput calls.
class OSSdlBackend : public OSBackend {
public:
    const char* GetName() const override { return "sdl2"; }
    bool NeedsMainThread() const override { return true; }

    // Each failure gives back what was opened so far, so a false return leaves no window and no
    // video subsystem reference behind.
    bool Start() override
    {
        // SDL reads this hint while video starts, so it has to be set before SDL_InitSubSystem;
        // otherwise SDL turns the screen saver off.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // With this hint the click that gives the window focus also arrives as a mouse button
        // event.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        // Without a display SDL may fall back to a driver that shows nothing;
        // a program then has no window, so that counts as no display (unless
        // such a driver was asked for by name).
        const char* driver = SDL_GetCurrentVideoDriver();
        // An empty SDL_VIDEODRIVER counts as not set, so a driver that shows nothing is accepted
        // only when the variable has a value.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                                  SDL_strcmp(driver, "evdev") == 0) &&
            (asked == nullptr || asked[0] == '\0')) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
                SDL_Quit();
            return false;
        }
        // Reserves an event type of our own, which cannot clash with SDL's events or with another
        // user's registered ones.
        wakeEvent_ = SDL_RegisterEvents(1);
        // Created hidden: the window appears only when ShowFrame(true) is called. It can be
        // resized, so the present and mouse code measure it again each time.
        window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, OS_PICTURE_WIDTH,
                                   OS_PICTURE_HEIGHT, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        // Stop checks each pointer for null, so it can also clean up here, where the renderer or
        // texture may be absent.
        if (!ChoosePresentPath()) {
            Stop();
            return false;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            desktop_ = ToMode(desktop);
        else
            desktop_ = {OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, 32};
        // SDL_TEXTINPUT events, the source of typed characters in Handle, arrive only while text
        // input is on.
        SDL_StartTextInput();
        return true;
    }

    // Order matters: a texture belongs to its renderer and a renderer to its window, so they go in
    // that order, and all of them before the video subsystem closes. The pointers are cleared so
    // that a second release cannot reach them.
    void Stop() override
    {
        if (picture_ != nullptr)
            SDL_FreeSurface(picture_);
        picture_ = nullptr;
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr)
            SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last user of SDL shuts it down whole (its bus connection too).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }

    void ShowFrame(bool visible) override
    {
        if (visible) {
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
        } else {
            SDL_HideWindow(window_);
        }
    }

    void SetFrameTitle(const char* utf8Title) override { SDL_SetWindowTitle(window_, utf8Title); }

    void PumpEvents() override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            Handle(event);
    }

    // A negative timeout waits without limit. Passing null leaves the event that ended the wait in
    // the queue, where the next PumpEvents finds it; passing an SDL_Event here would take it out
    // and lose it.
    void WaitEvents(int32_t timeout) override
    {
        if (timeout < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, timeout);
    }

    // Ends a WaitEvents early by queueing an event that carries nothing. SDL allows SDL_PushEvent
    // from any thread, and Handle ignores this type through its default case.
    void Wake() override
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }

    void Present(const uint32_t* pixels, int32_t pitch) override
    {
        if (renderer_ != nullptr)
            PresentThroughTexture(pixels, pitch);
        else
            PresentThroughSurface(pixels, pitch);
    }

    void* CreateCursor(const OSCursorImage& image) override
    {
        // The surface only borrows image.pixels, with rows taken as packed (32 pixels wide means
        // 128 bytes a row) and the top byte of a pixel as alpha. The cursor keeps its own copy, so
        // the surface can be freed straight after.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image.pixels), image.width, image.height, 32, image.width * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr)
            return nullptr;
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
        SDL_FreeSurface(surface);
        return cursor;
    }

    void DestroyCursor(void* cursor) override
    {
        if (cursor != nullptr)
            SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    }

    void ShowCursor(void* cursor, bool visible) override
    {
        // A null cursor selects SDL's default one. Shape and visibility are set separately, so a
        // hidden cursor still takes the new shape.
        SDL_SetCursor(cursor != nullptr ? static_cast<SDL_Cursor*>(cursor) : SDL_GetDefaultCursor());
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    int32_t ShowMessageBox(const char* utf8Text, const char* utf8Caption, uint32_t flags) override
    {
        SDL_MessageBoxButtonData buttons[2];
        int32_t count = 0;
        // The low four bits choose the buttons and the next four the icon: flags 0x34 splits into
        // kind 0x4 and icon 0x30. A kind not tested below gets a single OK button.
        const uint32_t kind = flags & 0xF;
        if (kind == OS_MB_YESNO) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OS_IDYES, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OS_IDNO, "No"};
            count = 2;
        } else if (kind == OS_MB_OKCANCEL) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OS_IDOK, "OK"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OS_IDCANCEL, "Cancel"};
            count = 2;
        } else {
            // The only button answers both Return and Escape.
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          OS_IDOK, "OK"};
            count = 1;
        }
        uint32_t sdlFlags = SDL_MESSAGEBOX_INFORMATION;
        const uint32_t icon = flags & 0xF0;
        if (icon == OS_MB_ICONERROR)
            sdlFlags = SDL_MESSAGEBOX_ERROR;
        else if (icon == OS_MB_ICONWARNING)
            sdlFlags = SDL_MESSAGEBOX_WARNING;
        SDL_MessageBoxData data{};
        data.flags = sdlFlags;
        data.window = nullptr;
        data.title = utf8Caption;
        data.message = utf8Text;
        data.numbuttons = count;
        data.buttons = buttons;
        int chosen = -1;
        // A box that fails to open, or is closed without a button (chosen stays -1), answers with
        // the last button: No, Cancel or, when alone, OK. The last button is therefore the one to
        // keep as the declining choice.
        if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0)
            return buttons[count - 1].buttonid;
        return chosen;
    }

    OSDisplayMode GetCurrentMode() override
    {
        // Full screen here is a borderless window over the unchanged desktop, so the picture's
        // size is reported as the mode although the display itself has not switched.
        if (fullScreen_)
            return {OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, 32};
        return desktop_;
    }

    // Returns how many modes there are, not how many were written: capacity 0 writes nothing and
    // still gives the count. A desktop equal to the picture mode is listed once.
    int32_t GetModes(OSDisplayMode* modes, int32_t capacity) override
    {
        const OSDisplayMode list[2] = {{OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, 32}, desktop_};
        const int32_t count = desktop_ == list[0] ? 1 : 2;
        for (int32_t i = 0; i < count && i < capacity; ++i)
            modes[i] = list[i];
        return count;
    }

    // A zero field means "as it is now", so a mode with only the width set keeps the current
    // height and depth. After that only the two modes of GetModes are accepted.
    bool SetMode(const OSDisplayMode& mode) override
    {
        const OSDisplayMode current = GetCurrentMode();
        OSDisplayMode wanted = mode;
        if (wanted.width == 0)
            wanted.width = current.width;
        if (wanted.height == 0)
            wanted.height = current.height;
        if (wanted.bitsPerPixel == 0)
            wanted.bitsPerPixel = current.bitsPerPixel;
        // Tested before the desktop mode, so when the two are equal the request goes to full
        // screen rather than back to the window.
        if (wanted.width == OS_PICTURE_WIDTH && wanted.height == OS_PICTURE_HEIGHT && wanted.bitsPerPixel == 32) {
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                return false;
            fullScreen_ = true;
            return true;
        }
        // Asking for the desktop's mode is how a caller leaves full screen through SetMode.
        if (wanted == desktop_) {
            RestoreMode();
            return true;
        }
        return false;
    }

    void RestoreMode() override
    {
        // Does nothing when the window is not full screen, so it may be called repeatedly.
        if (fullScreen_) {
            SDL_SetWindowFullscreen(window_, 0);
            fullScreen_ = false;
        }
    }

    bool IsScreenSaverEnabled() override { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

    void SetScreenSaverEnabled(bool enabled) override
    {
        if (enabled)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }

private:
    // A renderer that draws on the GPU shows the picture through one
    // streaming texture. Where the only renderer draws on the processor (a
    // virtual display without a GPU, software GL), the window's own pixels
    // are cheaper: one copy into the window's shared image, none of the
    // renderer's passes.
    bool ChoosePresentPath()
    {
        // With PRESENTVSYNC, SDL_RenderPresent may wait for the display's refresh, which paces
        // Present on this path.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ != nullptr && DrawsOnTheProcessor(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        // Reached both when no accelerated renderer could be made and when the one made was just
        // thrown away.
        if (renderer_ == nullptr) {
            // The window's pixels themselves, not a texture of yet another
            // renderer standing in for them.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            // The hint above must be in place before this first call, which creates the window's
            // surface. Returning with renderer_ still null is what sends Present to
            // PresentThroughSurface.
            if (SDL_GetWindowSurface(window_) != nullptr)
                return true;
            // Last resort when the window has no surface: a software renderer, which then uses the
            // texture path like a GPU one.
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (renderer_ == nullptr)
                return false;
        }
        // RGB888 takes four bytes a pixel with the top byte unused, so the frame's 0x00RRGGBB
        // pixels can be uploaded unconverted. The texture keeps the picture's size; scaling
        // happens in SDL_RenderCopy.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT);
        return texture_ != nullptr;
    }

    // True for SDL's software renderer, and for a GL renderer whose GL
    // rasterises on the processor.
    static bool DrawsOnTheProcessor(SDL_Renderer* renderer)
    {
        SDL_RendererInfo info;
        // A renderer that cannot be queried counts as drawing on the processor, so it is given up
        // for the window surface.
        if (SDL_GetRendererInfo(renderer, &info) != 0)
            return true;
        if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0)
            return true;
        // The six-letter prefix covers "opengl" as well as "opengles2". Renderers of other kinds,
        // such as Direct3D or Metal, are taken to use the GPU.
        if (SDL_strncmp(info.name, "opengl", 6) != 0)
            return false;
        using GetString = const unsigned char* (*)(unsigned int);
        // Looked up at run time, so the layer needs no link to a GL library. It relies on the
        // context of the renderer just created being current. Without the function or a name, the
        // renderer is kept.
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (getString == nullptr)
            return false;
        constexpr unsigned int kGLRenderer = 0x1F01;
        const auto* name = reinterpret_cast<const char*>(getString(kGLRenderer));
        if (name == nullptr)
            return false;
        // A case-sensitive search for part of the name: "llvmpipe (LLVM, 256 bits)" matches the
        // first entry.
        for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software"})
            if (SDL_strstr(name, software) != nullptr)
                return true;
        return false;
    }

    // The picture's area of the output, and the bars beside or above and
    // below it where the output is of another shape.
    struct Layout {
        SDL_Rect picture;
        SDL_Rect bars[2];
        int32_t barCount = 0;
    };

    // The second bar takes whatever remains, so rounding leaves no gap. For an output 1921 wide
    // and a viewport at x 240 of width 1440, the bars are 240 and 1921 - 240 - 1440 = 241 wide. At
    // most one direction has bars, so two entries are enough; an exact fit has none.
    static Layout LayOut(int32_t outputWidth, int32_t outputHeight)
    {
        const OSPictureViewport v = OSGetPictureViewport(outputWidth, outputHeight);
        Layout layout;
        layout.picture = SDL_Rect{v.x, v.y, v.width, v.height};
        if (v.x > 0) {
            layout.bars[layout.barCount++] = SDL_Rect{0, 0, v.x, outputHeight};
            layout.bars[layout.barCount++] = SDL_Rect{v.x + v.width, 0, outputWidth - v.x - v.width, outputHeight};
        } else if (v.y > 0) {
            layout.bars[layout.barCount++] = SDL_Rect{0, 0, outputWidth, v.y};
            layout.bars[layout.barCount++] = SDL_Rect{0, v.y + v.height, outputWidth, outputHeight - v.y - v.height};
        }
        return layout;
    }

    void PresentThroughTexture(const uint32_t* pixels, int32_t pitch)
    {
        // SDL wants the pitch in bytes, while the frame's is in pixels of four bytes.
        SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 4);
        int32_t w = 0;
        int32_t h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const Layout layout = LayOut(w, h);
        // Only the bars are cleared: the picture covers the rest.
        if (layout.barCount > 0) {
            // The bars are drawn again each frame because a renderer's back buffer is not
            // guaranteed to keep its contents after SDL_RenderPresent.
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRects(renderer_, layout.bars, layout.barCount);
        }
        SDL_RenderCopy(renderer_, texture_, nullptr, &layout.picture);
        SDL_RenderPresent(renderer_);
    }

    void PresentThroughSurface(const uint32_t* pixels, int32_t pitch)
    {
        // Fetched anew for each frame: resizing the window invalidates the old surface, so the
        // pointer must not be kept.
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (screen == nullptr)
            return;
        const SDL_PixelFormat* f = screen->format;
        // The masks must match as well as the size, since the fast path copies bytes without
        // converting. A surface with red and blue swapped takes the scaled path, where SDL
        // converts.
        const bool sameFormat = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
                                f->Bmask == 0x000000FFu;
        if (sameFormat && screen->w == OS_PICTURE_WIDTH && screen->h == OS_PICTURE_HEIGHT) {
            // The window is the picture's size: its rows are the frame's.
            auto* out = static_cast<uint8_t*>(screen->pixels);
            const std::size_t rowBytes = static_cast<std::size_t>(OS_PICTURE_WIDTH) * 4;
            if (screen->pitch == pitch * 4) {
                SDL_memcpy(out, pixels, rowBytes * OS_PICTURE_HEIGHT);
            } else {
                // The two strides have different units: the surface's pitch is added to a byte
                // pointer, the frame's to a pointer of 32-bit pixels.
                for (int32_t y = 0; y < OS_PICTURE_HEIGHT; ++y)
                    SDL_memcpy(out + static_cast<std::size_t>(y) * screen->pitch,
                               pixels + static_cast<std::size_t>(y) * pitch, rowBytes);
            }
            SDL_UpdateWindowSurface(window_);
            return;
        }
        // A window of another size or format: the picture scaled into its
        // area, the bars beside it cleared.
        if (picture_ == nullptr)
            picture_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), OS_PICTURE_WIDTH,
                                                          OS_PICTURE_HEIGHT, 32, pitch * 4, SDL_PIXELFORMAT_RGB888);
        if (picture_ == nullptr)
            return;
        // Not const, unlike in PresentThroughTexture, because SDL_BlitScaled writes the clipped
        // rectangle back into the one it is given.
        Layout layout = LayOut(screen->w, screen->h);
        if (layout.barCount > 0)
            SDL_FillRects(screen, layout.bars, layout.barCount, SDL_MapRGB(screen->format, 0, 0, 0));
        SDL_BlitScaled(picture_, nullptr, screen, &layout.picture);
        // Nothing written to the surface shows in the window until this call.
        SDL_UpdateWindowSurface(window_);
    }

    // The depth is counted from storage bytes, not colour bits: RGB888 is stored in 4 bytes and
    // gives 32, RGB565 gives 16. An unknown format has 0 bytes and is reported as 32.
    static OSDisplayMode ToMode(const SDL_DisplayMode& mode)
    {
        int32_t bits = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format)) * 8;
        if (bits == 0)
            bits = 32;
        return {mode.w, mode.h, bits};
    }

    // Uses the window's size rather than the renderer's output size because SDL gives mouse
    // positions in window coordinates. Callers drop the event when this returns false.
    bool ToPicture(int32_t x, int32_t y, int32_t* px, int32_t* py)
    {
        int32_t w = 0;
        int32_t h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return OSMapWindowToPicture(w, h, x, y, px, py);
    }

    void Handle(const SDL_Event& event)
    {
        // SDL's own event timestamps are not passed on; every input call below gets 0.
        const uint32_t time = 0;
        switch (event.type) {
        case SDL_MOUSEMOTION: {
            int32_t x;
            int32_t y;
            if (ToPicture(event.motion.x, event.motion.y, &x, &y))
                OSInputMouseMove(x, y, time);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            OSMouseButton button;
            if (event.button.button == SDL_BUTTON_LEFT)
                button = OSMouseButton::Left;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                button = OSMouseButton::Right;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                button = OSMouseButton::Middle;
            else
                break;
            int32_t x;
            int32_t y;
            if (ToPicture(event.button.x, event.button.y, &x, &y))
                OSInputMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks, x, y, time);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The virtual key comes from the key symbol, which follows the keyboard layout, while
            // the scancode passed on below names the physical key. Keys without a virtual key (0)
            // are dropped.
            const uint32_t key = OSSdlKeyToVirtualKey(event.key.keysym.sym);
            if (key == 0)
                break;
            const bool down = event.type == SDL_KEYDOWN;
            OSInputKey(key, down, event.key.repeat != 0, static_cast<uint32_t>(event.key.keysym.scancode), time);
            // Keys that a keyboard sends as control characters.
            if (down) {
                // SDL sends no SDL_TEXTINPUT for keys such as Return or Backspace, so their
                // characters are made here, after the key itself has been reported. Held keys
                // repeat as SDL_KEYDOWN and so repeat the character too.
                const char control = OSControlCharacterOfKey(key);
                if (control != 0) {
                    const char text[2] = {control, 0};
                    OSInputText(text, time);
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            char text[64];
            // The event holds UTF-8 and the layer takes code page text. A negative result drops
            // the whole piece of text rather than passing on part of it.
            if (OSUTF8ToCodePage(event.text.text, text, static_cast<int32_t>(sizeof text)) < 0)
                break;
            OSInputText(text, time);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                OSInputActivateApplication(true, time);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                OSInputActivateApplication(false, time);
                break;
            // The pointer left the window, so no further motion event would tell the layer that it
            // is gone.
            case SDL_WINDOWEVENT_LEAVE:
                OSInputMouseLeft(time);
                break;
            default:
                break;
            }
            break;
        // SDL sends this when its last window is closed. It is passed on as a request, and this
        // backend closes nothing by itself.
        case SDL_QUIT:
            OSInputCloseRequest(time);
            break;
        // The event queued by Wake ends here: its only work was to end the wait.
        default:
            break;
        }
    }

    SDL_Window* window_ = nullptr;
    // Null for as long as frames go through the window's surface.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The frame buffer as a surface, for scaled copies into the window.
    SDL_Surface* picture_ = nullptr;
    // Set by Start, so Wake has a valid type to send only after that.
    uint32_t wakeEvent_ = 0;
    // Read once in Start; later changes of the desktop's mode are not followed.
    OSDisplayMode desktop_;
    // Changed only after SDL has accepted the switch to full screen, so a refused SetMode leaves
    // GetCurrentMode as it was.
    bool fullScreen_ = false;
};

} // namespace

// The caller owns the object. Making it touches nothing in SDL, and deleting it closes nothing:
// Start and Stop do that.
OSBackend* OSMakeSdlBackend() { return new OSSdlBackend; }
