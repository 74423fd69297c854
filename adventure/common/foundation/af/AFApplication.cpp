#include "foundation/af/AFApplication.h"

#include <atomic>

#include "foundation/af/AFCommandLine.h"
#include "foundation/af/AFError.h"
#include "foundation/af/AFPulseTask.h"
#include "foundation/af/AFWindow.h"
#include "foundation/uu/UUCopyString.h"
#include "foundation/uu/UUMMX.h"
#include "foundation/uu/UUOwned.h"
#include "foundation/uu/UURecoverableCDFile.h"
#include "platform/OSMessageBox.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSThread.h"
#include "platform/OSWindow.h"

namespace {

// The thread of the application's message loop, 0 when there is none. Kept
// apart from the application object, so that a thread recording an error
// while the application is being deleted never reads freed memory.
std::atomic<OSThreadId> gWindowThread{0};

// Wakes the window thread when an error is recorded, so that its message
// loop sees the record without waiting for input.
void WakeWindowThread()
{
    const OSThreadId thread = gWindowThread.load(std::memory_order_acquire);
    if (thread != 0)
        OSPostThreadMessage(thread, OSMessageNull);
}

// The message boxes of the foundation (the disc prompt) go to the layer,
// owned by the active window.
int32_t ShowMessageBox(const char* text, const char* caption, uint32_t flags)
{
    return OSMessageBox(OSGetActiveWindow(), text, caption, flags);
}

} // namespace

AFApplication::AFApplication(ALAllocator* applicationAllocator) : allocator_(applicationAllocator)
{
    // The blitter's choice of row routines needs the processor's features.
    UUDetectCPUFeatures();
    AFTheApplication.store(this, std::memory_order_release);
    ALApplicationAllocator.store(applicationAllocator);
    activeWindow_ = nullptr;
    pulseTaskManager_ = new (applicationAllocator, true) AFPulseTaskManager;
    // The system's critical-error boxes do not exist here: a missing disc
    // makes file calls fail by themselves.
    ownerThreadId_ = OSGetCurrentThreadId();
    gWindowThread.store(ownerThreadId_, std::memory_order_release);
    AFErrorRecordedHook.store(&WakeWindowThread);
    UUMessageBoxHook.store(&ShowMessageBox);
}

AFApplication::~AFApplication()
{
    gWindowThread.store(0, std::memory_order_release);
    AFErrorRecordedHook.store(nullptr);
    delete pulseTaskManager_;
    pulseTaskManager_ = nullptr;
    ALApplicationAllocator.store(nullptr);
    AFTheApplication.store(nullptr, std::memory_order_release);
}

bool AFApplication::Run()
{
    for (;;) {
        pulseTaskManager_->Start();
        bool ok = Initialize();
        if (ok) {
            if (!OpenCommandLine())
                ok = OpenDefault();
            if (ok)
                MessageLoop();
        }
        DestroyAllWindows();
        Terminate();
        pulseTaskManager_->Stop();
        if (AFGetErrorCode() == AFE_NO_ERROR || !ReportError())
            break;
    }
    return AFGetErrorCode() == AFE_NO_ERROR;
}

bool AFApplication::ReportError()
{
    char caption[256];
    char text[kAFErrorTextSize * 2 + 2];
    AFFormatErrorReport(caption, static_cast<int32_t>(sizeof caption), text, static_cast<int32_t>(sizeof text));
    OSMessageBox(nullptr, text, caption, OS_MB_OK);
    return false;
}

void AFApplication::Quit() { OSPostThreadMessage(ownerThreadId_, OSMessageQuit, 0); }

AFWindow* AFApplication::FindAnyWindow()
{
    for (OSWindowHandle handle : OSGetThreadWindows(ownerThreadId_)) {
        AFWindow* window = AFWindow::FromWindow(handle);
        if (window != nullptr)
            return window;
    }
    return nullptr;
}

void AFApplication::DestroyAllWindows()
{
    for (OSWindowHandle handle : OSGetThreadWindows(ownerThreadId_)) {
        // A window destroyed with an earlier one has no object any more.
        AFWindow* window = OSIsWindow(handle) ? AFWindow::FromWindow(handle) : nullptr;
        if (window != nullptr)
            UUOwned<AFWindow>::DestroyObject(window);
    }
}

void AFApplication::MessageLoop()
{
    for (;;) {
        if (AFGetErrorCode() != AFE_NO_ERROR)
            OSPostQuitMessage(0);
        OSMessage message;
        if (!OSPeekWindowMessage(message, true)) {
            OSWaitWindowMessage(-1);
            continue;
        }
        if (message.id == OSM_QUIT)
            return;
        // The layer has no accelerator tables, so there is nothing to
        // translate for the active window.
        OSTranslateMessage(message);
        OSDispatchMessage(message);
    }
}

bool AFApplication::OpenCommandLine()
{
    UUDirectory base;
    UUGetCurrentDirectory(base);
    char token[kUUMaxPath];
    const char* position = AFGetCommandLineToken(AFGetCommandLine(), token, kUUMaxPath);
    bool opened = false;
    while (position != nullptr) {
        position = AFGetCommandLineToken(position, token, kUUMaxPath);
        if (position == nullptr)
            break;
        UUDirectory folder;
        char name[kUUMaxPath];
        name[0] = '\0';
        if (UUResolvePath(token, base, folder, name) && OpenFile(folder, name))
            opened = true;
    }
    return opened;
}
