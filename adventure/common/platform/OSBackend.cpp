// The backend in use, and the layer's calls that go to it: the frame
// window, display modes, the screen saver, cursors, message boxes and the
// frame buffer. With a backend that needs the main thread, calls made on
// other threads are carried over to it through a hidden window of the main
// thread (a synchronous send, so the caller gets the result).
#include "platform/OSBackend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/OSCodePage.h"
#include "platform/OSCursor.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSMessageBox.h"
#include "platform/OSWindow.h"
#include "platform/internal/OSWindowInternal.h"

namespace {

constexpr uint32_t kCallMessage = 0xBF10;
constexpr const char* kCallClass = "OSMainThreadCalls";

// Read by any thread. Functions carried to the main thread load it again instead of taking the
// caller's pointer, because the backend may have been removed while the call was on its way.
std::atomic<OSBackend*> gBackend{nullptr};

// Lets the main thread's queue waits wake for the backend's events too: the
// queue calls Notify on every change and Wait in place of its own wait.
class BackendWaiter : public OSMessageWaiter {
public:
    void Notify() override
    {
        // Queue changes can come from other threads; Wake is the one backend call allowed there.
        if (OSBackend* b = gBackend.load())
            b->Wake();
    }
    void Wait(uint32_t timeout) override
    {
        OSBackend* b = gBackend.load();
        if (b == nullptr)
            return;
        // The backend takes a signed timeout in which negative means no limit. 5000 passes
        // unchanged, while OSInfinite and anything above 0x7FFFFFFF become -1.
        b->WaitEvents(timeout == OSInfinite || timeout > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(timeout));
        // The backend's events become messages of this thread (or of the
        // threads whose windows they are for), and a presented frame is shown.
        OSServiceMainThread();
    }
};
BackendWaiter gWaiter;
// Zero while no thread has that role.
std::atomic<uint32_t> gMainThread{0};
// Exists only while a backend that needs the main thread is installed. It is created on the
// installing thread, so messages sent to it run there.
OSWindowHandle gCallWindow = nullptr;

int64_t CallWindowProc(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // wparam carries the function and lparam its context. The sender waits for the return, so the
    // context may live on the sender's stack.
    if (message == kCallMessage) {
        auto fn = reinterpret_cast<void (*)(void*)>(static_cast<uintptr_t>(wparam));
        fn(reinterpret_cast<void*>(static_cast<intptr_t>(lparam)));
        return 1;
    }
    return OSDefWindowProc(window, message, wparam, lparam);
}

// The frame buffer and what is waiting to be shown.
std::mutex gFrameLock;
uint32_t* FramePixels()
{
    // Allocated zeroed on first use and never freed, so the pixels outlive any backend and stay
    // valid during static destruction.
    static auto* pixels = new uint32_t[static_cast<size_t>(OS_PICTURE_WIDTH) * OS_PICTURE_HEIGHT]();
    return pixels;
}
// Guarded by gFrameLock. Set by OSPresentFrameBuffer on other threads and cleared by whichever
// call next presents on the main thread.
bool gPresentPending = false;

std::string ToUtf8(const char* text)
{
    if (text == nullptr)
        return std::string();
    const size_t n = std::strlen(text);
    // Leaves room for three output bytes per input byte and a terminator: a text of 10 bytes gets
    // 31. The string is then cut to the length written, or emptied when the conversion reports
    // zero or less.
    std::string out(n * 3 + 1, '\0');
    const int32_t written = OSCodePageToUTF8(text, out.data(), static_cast<int32_t>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

// The cursor in use.
struct CursorState {
    std::mutex lock;
    OSCursor* current = nullptr;
    // While false, current is not consulted and the arrow counts as the cursor in use. Once true,
    // a null current means that no pointer is shown.
    bool initialized = false;
};
CursorState& Cursors()
{
    static auto* state = new CursorState;
    return *state;
}

} // namespace

struct OSCursor {
    void* backendCursor = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    // Set for the static gArrow alone, which OSDestroyCursor must not delete.
    bool arrow = false;
};

namespace {
OSCursor gArrow{nullptr, 32, 32, 0, 0, true};
}

// Backend installation ---------------------------------------------------------------

bool OSInstallBackend(OSBackend* backend)
{
    // The old backend goes first, whatever follows: a null argument or a failed Start leaves none
    // installed.
    OSRemoveBackend();
    if (backend == nullptr)
        return false;
    // Stored before Start, so that OSIsMainThread already answers true for code that Start runs;
    // taken back when Start fails.
    gMainThread.store(OSGetCurrentThreadId());
    if (!backend->Start()) {
        delete backend;
        gMainThread.store(0);
        return false;
    }
    // Published only after Start has succeeded, so other threads cannot reach a backend that has
    // not started.
    gBackend.store(backend);
    if (backend->NeedsMainThread()) {
        OSWindowClassInfo info;
        info.name = kCallClass;
        info.windowProc = &CallWindowProc;
        OSRegisterWindowClass(info);
        // Never shown, so it takes no input; left out of the window lists.
        gCallWindow = OSCreateWindow(kCallClass, 0, OS_WS_EX_LAYER_INTERNAL, OSRect{}, nullptr, nullptr);
        OSSetMessageWaiter(&gWaiter);
    }
    return true;
}

bool OSInstallDefaultBackend()
{
    const char* headless = std::getenv(OS_HEADLESS_ENVIRONMENT_VARIABLE);
    // Only the exact value 1 selects the headless backend; unset or any other text gives SDL.
    if (headless != nullptr && std::strcmp(headless, "1") == 0)
        return OSInstallBackend(OSMakeHeadlessBackend());
    return OSInstallBackend(OSMakeSdlBackend());
}

void OSRemoveBackend()
{
    OSBackend* backend = gBackend.load();
    if (backend == nullptr)
        return;
    if (gCallWindow != nullptr) {
        // The waiter goes first, so that queue waits stop relying on a backend that is about to
        // disappear.
        OSSetMessageWaiter(nullptr);
        OSDestroyWindow(gCallWindow);
        gCallWindow = nullptr;
    }
    {
        // The next backend starts with the arrow.
        std::lock_guard<std::mutex> lock(Cursors().lock);
        Cursors().current = nullptr;
        Cursors().initialized = false;
    }
    // Cleared before Stop, so that calls beginning from here on find no backend.
    gBackend.store(nullptr);
    backend->Stop();
    delete backend;
    gMainThread.store(0);
    std::lock_guard<std::mutex> lock(gFrameLock);
    // A present still waiting belongs to the removed backend and must not show up on the next one.
    gPresentPending = false;
}

OSBackend* OSGetBackend() { return gBackend.load(); }

bool OSIsMainThread()
{
    const uint32_t main = gMainThread.load();
    return main != 0 && main == OSGetCurrentThreadId();
}

uint32_t OSGetMainThreadId() { return gMainThread.load(); }

void OSRunOnMainThread(void (*fn)(void* context), void* context)
{
    OSBackend* backend = gBackend.load();
    // fn does not run at all here, so callers that want an answer fill in a default beforehand.
    if (backend == nullptr)
        return;
    if (!backend->NeedsMainThread() || OSIsMainThread() || gCallWindow == nullptr) {
        fn(context);
        return;
    }
    // Blocks until CallWindowProc has run fn. The caller must not hold a lock that fn takes, or
    // both threads would wait for each other.
    OSSendMessage(gCallWindow, kCallMessage, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fn)),
                  static_cast<int64_t>(reinterpret_cast<intptr_t>(context)));
}

void OSServiceMainThread()
{
    OSBackend* backend = gBackend.load();
    if (backend == nullptr)
        return;
    // Events are pumped before the frame lock is taken, so handling them does not hold up threads
    // that are drawing.
    backend->PumpEvents();
    std::lock_guard<std::mutex> lock(gFrameLock);
    if (gPresentPending) {
        // One flag stands for any number of requests: three presents made before this point show
        // one frame, with the pixels as they are now. Present runs under the lock, so it waits for
        // a thread that is still drawing.
        gPresentPending = false;
        backend->Present(FramePixels(), OS_PICTURE_WIDTH);
    }
}

void OSUpdateFrameVisible(bool visible)
{
    // The flag travels as a null or non-null pointer that is compared and not dereferenced. The
    // lambda captures nothing, which is what lets it convert to a plain function pointer.
    OSRunOnMainThread(
        [](void* context) {
            if (OSBackend* b = gBackend.load())
                b->ShowFrame(context != nullptr);
        },
        visible ? reinterpret_cast<void*>(1) : nullptr);
}

void OSUpdateFrameTitle(const char* codePageTitle)
{
    // Converted on the calling thread. The string can stay local because OSRunOnMainThread returns
    // only after the lambda is done with it.
    std::string title = ToUtf8(codePageTitle);
    OSRunOnMainThread(
        [](void* context) {
            if (OSBackend* b = gBackend.load())
                b->SetFrameTitle(static_cast<std::string*>(context)->c_str());
        },
        &title);
}

// Display ----------------------------------------------------------------------------------

namespace {
// Arguments and results of one display call, shared with the main thread by address. Each caller
// uses just the fields it needs, and the defaults are the answers given without a backend.
struct ModeCall {
    OSDisplayMode mode;
    OSDisplayMode* modes = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool ok = false;
    bool flag = false;
};
} // namespace

OSDisplayMode OSGetCurrentDisplayMode()
{
    ModeCall call;
    // Without a backend the answer is the picture's own size.
    call.mode = {OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, 32};
    OSRunOnMainThread(
        [](void* c) {
            if (OSBackend* b = gBackend.load())
                static_cast<ModeCall*>(c)->mode = b->GetCurrentMode();
        },
        &call);
    return call.mode;
}

int32_t OSGetDisplayModes(OSDisplayMode* modes, int32_t capacity)
{
    ModeCall call;
    call.modes = modes;
    // A null array gets capacity 0 whatever the caller passed, so the backend is not offered room
    // that does not exist.
    call.capacity = modes != nullptr ? capacity : 0;
    OSRunOnMainThread(
        [](void* c) {
            auto* self = static_cast<ModeCall*>(c);
            if (OSBackend* b = gBackend.load())
                self->count = b->GetModes(self->modes, self->capacity);
        },
        &call);
    return call.count;
}

bool OSSetDisplayMode(const OSDisplayMode& mode)
{
    ModeCall call;
    call.mode = mode;
    OSRunOnMainThread(
        [](void* c) {
            auto* self = static_cast<ModeCall*>(c);
            if (OSBackend* b = gBackend.load())
                self->ok = b->SetMode(self->mode);
        },
        &call);
    return call.ok;
}

void OSRestoreDisplayMode()
{
    OSRunOnMainThread(
        [](void*) {
            if (OSBackend* b = gBackend.load())
                b->RestoreMode();
        },
        nullptr);
}

bool OSIsScreenSaverEnabled()
{
    ModeCall call;
    OSRunOnMainThread(
        [](void* c) {
            if (OSBackend* b = gBackend.load())
                static_cast<ModeCall*>(c)->flag = b->IsScreenSaverEnabled();
        },
        &call);
    return call.flag;
}

void OSSetScreenSaverEnabled(bool enabled)
{
    OSRunOnMainThread(
        [](void* c) {
            if (OSBackend* b = gBackend.load())
                b->SetScreenSaverEnabled(c != nullptr);
        },
        enabled ? reinterpret_cast<void*>(1) : nullptr);
}

// Frame buffer ------------------------------------------------------------------------------

OSFrameBufferAccess OSLockFrameBuffer()
{
    // The lock stays held after the return. The same thread must call OSUnlockFrameBuffer, and
    // must do so before it presents or reads the buffer, since those take the same non-recursive
    // mutex.
    gFrameLock.lock();
    return {FramePixels(), OS_PICTURE_WIDTH, OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT};
}

void OSUnlockFrameBuffer(int32_t /*left*/, int32_t /*top*/, int32_t /*right*/, int32_t /*bottom*/)
{
    // The changed rectangle is not used; a present hands over the whole picture.
    gFrameLock.unlock();
}

void OSPresentFrameBuffer()
{
    OSBackend* backend = gBackend.load();
    if (backend == nullptr)
        return;
    if (!backend->NeedsMainThread() || OSIsMainThread()) {
        std::lock_guard<std::mutex> lock(gFrameLock);
        // This present shows the newest pixels, which also settles any request still waiting from
        // another thread.
        gPresentPending = false;
        backend->Present(FramePixels(), OS_PICTURE_WIDTH);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gFrameLock);
        gPresentPending = true;
    }
    // Ends the main thread's wait, after which OSServiceMainThread finds the flag. The caller does
    // not wait for the frame to appear. The flag is set first, so the woken thread cannot miss it.
    backend->Wake();
}

void OSReadFrameBuffer(uint32_t* destination)
{
    if (destination == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gFrameLock);
    // The destination must hold OS_PICTURE_WIDTH times OS_PICTURE_HEIGHT pixels. Copying under the
    // lock keeps out frames that a locking thread has half drawn.
    std::memcpy(destination, FramePixels(), sizeof(uint32_t) * OS_PICTURE_WIDTH * OS_PICTURE_HEIGHT);
}

// Cursors ----------------------------------------------------------------------------------------

namespace {
struct CursorCall {
    OSCursorImage image;
    void* handle = nullptr;
    bool visible = true;
};
} // namespace

OSCursor* OSCreateCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    // Sides run from 1 to 256 and the hot spot must lie inside the image: for a width of 32, hotX
    // may be 0 to 31.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 256 || height > 256 || hotX < 0 || hotY < 0 ||
        hotX >= width || hotY >= height)
        return nullptr;
    auto* cursor = new OSCursor{nullptr, width, height, hotX, hotY, false};
    CursorCall call;
    // The pixels are borrowed from the caller for the length of this call; OSCursor keeps only the
    // size and hot spot.
    call.image = {pixels, width, height, hotX, hotY};
    OSRunOnMainThread(
        [](void* c) {
            auto* self = static_cast<CursorCall*>(c);
            if (OSBackend* b = gBackend.load())
                self->handle = b->CreateCursor(self->image);
        },
        &call);
    // Null when there was no backend. The cursor is still returned, and its handle is not filled
    // in later.
    cursor->backendCursor = call.handle;
    return cursor;
}

OSCursor* OSGetArrowCursor() { return &gArrow; }

namespace {
// Shows the cursor that is current when it runs. Calls from several threads
// may reach the main thread in any order; showing what is current then, not
// what each caller asked for, leaves the backend showing the last cursor set.
void ShowCurrentCursor(void*)
{
    std::lock_guard<std::mutex> lock(Cursors().lock);
    OSBackend* b = gBackend.load();
    if (b == nullptr)
        return;
    OSCursor* current = Cursors().initialized ? Cursors().current : &gArrow;
    // Three cases: the arrow passes a null handle with visible true, no cursor passes null with
    // false, and a created cursor passes its own handle with true.
    b->ShowCursor(current != nullptr ? current->backendCursor : nullptr, current != nullptr);
}
} // namespace

void OSDestroyCursor(OSCursor* cursor)
{
    if (cursor == nullptr || cursor->arrow)
        return;
    // The test for the current cursor, the change to the arrow and the
    // backend's free are one step where the backend runs, so that a cursor
    // shown by a call still on its way is never one already freed.
    OSRunOnMainThread(
        [](void* c) {
            auto* self = static_cast<OSCursor*>(c);
            std::lock_guard<std::mutex> lock(Cursors().lock);
            OSBackend* b = gBackend.load();
            if (Cursors().current == self) {
                Cursors().current = &gArrow;
                if (b != nullptr)
                    b->ShowCursor(nullptr, true);
            }
            if (b != nullptr)
                b->DestroyCursor(self->backendCursor);
        },
        cursor);
    {
        // Without a backend nothing ran above.
        std::lock_guard<std::mutex> lock(Cursors().lock);
        if (Cursors().current == cursor)
            Cursors().current = &gArrow;
    }
    // Freed only after the main thread has finished with it. Pointers to it kept from OSSetCursor
    // or OSGetCursor are invalid from here on.
    delete cursor;
}

OSCursor* OSSetCursor(OSCursor* cursor)
{
    OSCursor* previous;
    {
        std::lock_guard<std::mutex> lock(Cursors().lock);
        previous = Cursors().initialized ? Cursors().current : &gArrow;
        Cursors().initialized = true;
        if (previous == cursor)
            return previous;
        Cursors().current = cursor;
    }
    // Called after the lock is released, because ShowCurrentCursor takes the same lock, possibly
    // on another thread.
    OSRunOnMainThread(&ShowCurrentCursor, nullptr);
    return previous;
}

OSCursor* OSGetCursor()
{
    std::lock_guard<std::mutex> lock(Cursors().lock);
    return Cursors().initialized ? Cursors().current : &gArrow;
}

bool OSGetCursorInfo(const OSCursor* cursor, int32_t* width, int32_t* height, int32_t* hotX, int32_t* hotY)
{
    if (cursor == nullptr)
        return false;
    // Each output is optional. The arrow reports 32 by 32 with its hot spot at (0, 0).
    if (width != nullptr)
        *width = cursor->width;
    if (height != nullptr)
        *height = cursor->height;
    if (hotX != nullptr)
        *hotX = cursor->hotX;
    if (hotY != nullptr)
        *hotY = cursor->hotY;
    return true;
}

// Message boxes --------------------------------------------------------------------------------------

namespace {
struct BoxCall {
    std::string text;
    std::string caption;
    uint32_t flags = 0;
    // Stays OK if the backend is removed between the test in OSMessageBox and the call on the main
    // thread.
    int32_t answer = OS_IDOK;
};
} // namespace

int32_t OSMessageBox(OSWindowHandle /*owner*/, const char* text, const char* caption, uint32_t flags)
{
    BoxCall call;
    call.text = ToUtf8(text);
    call.caption = ToUtf8(caption);
    call.flags = flags;
    if (gBackend.load() == nullptr) {
        // With nothing to show a box, the text goes to stderr and the caller gets OK at once, so a
        // program without a backend does not hang on a question.
        std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
        return OS_IDOK;
    }
    OSRunOnMainThread(
        [](void* c) {
            auto* self = static_cast<BoxCall*>(c);
            if (OSBackend* b = gBackend.load())
                self->answer = b->ShowMessageBox(self->text.c_str(), self->caption.c_str(), self->flags);
        },
        &call);
    return call.answer;
}
