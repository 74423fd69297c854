#pragma once
// The base of every application object: it owns the application's pulse-task
// manager, runs the window thread's message loop, opens the names given on
// the command line and reports a recorded error once the loop has ended.
#include <atomic>
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUDirectory.h"

class AFPulseTaskManager;
class AFWindow;

class AFApplication : public ALObject {
public:
    explicit AFApplication(ALAllocator* allocator);
    virtual ~AFApplication();
    AFApplication(const AFApplication&) = delete;
    AFApplication& operator=(const AFApplication&) = delete;

    virtual bool Run();
    virtual bool ReportError();
    virtual bool Initialize() { return true; }
    virtual void Terminate() {}
    virtual bool OpenDefault() { return true; }
    // The base opens nothing, so that a name on the command line never
    // keeps OpenDefault from making the program's window.
    virtual bool OpenFile(const UUDirectory& /*folder*/, const char* /*name*/) { return false; }
    virtual void DestroyAllWindows();
    virtual void MessageLoop();
    virtual bool OpenCommandLine();

    // Posts the quit message to the window thread; any thread may call it.
    void Quit();
    // The object bound to the first top-level window of the window thread
    // that has one, or null.
    AFWindow* FindAnyWindow();

    AFWindow* GetActiveWindow() const { return activeWindow_; }
    void SetActiveWindow(AFWindow* window) { activeWindow_ = window; }
    AFPulseTaskManager* GetPulseTaskManager() const { return pulseTaskManager_; }
    ALAllocator* GetAllocator() const { return allocator_; }
    uint32_t GetOwnerThreadId() const { return ownerThreadId_; }

protected:
    AFWindow* activeWindow_ = nullptr;
    AFPulseTaskManager* pulseTaskManager_ = nullptr;
    ALAllocator* allocator_ = nullptr;
    uint32_t ownerThreadId_ = 0;
};

// The one application object, or null.
extern std::atomic<AFApplication*> AFTheApplication;

// The command line the application reads (the program's name first, then
// the names to open), as one text in the system code page. The main driver
// sets it from the process's arguments; empty until set.
void AFSetCommandLine(const char* commandLine);
const char* AFGetCommandLine();
// Builds the command line from main's arguments: each argument that holds a
// blank or a tab, or is empty, is put in double quotes.
void AFSetCommandLineFromArguments(int argc, const char* const* argv);
