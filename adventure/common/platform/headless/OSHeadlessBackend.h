#pragma once
// The headless backend: windows are records, the frame buffer stays in
// memory (and can be written to PNG), message boxes are recorded and
// answered by the test's policy, and the display offers the modes the test
// sets. Input is injected through OSInput.h with chosen times.
//
// All of it is safe to call from any thread.
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/OSBackend.h"

class OSHeadlessBackend : public OSBackend {
public:
    struct MessageBoxRecord {
        std::string text;    // UTF-8
        std::string caption; // UTF-8
        uint32_t flags = 0;
        int32_t answer = 0;
    };
    // Answers a message box; the default answers its first button.
    using MessageBoxPolicy = int32_t (*)(const MessageBoxRecord& box, void* context);

    OSHeadlessBackend();

    const char* GetName() const override { return "headless"; }
    bool Start() override { return true; }
    void Stop() override {}
    bool NeedsMainThread() const override { return false; }
    void ShowFrame(bool visible) override;
    void SetFrameTitle(const char* utf8Title) override;
    void PumpEvents() override {}
    void WaitEvents(int32_t timeout) override;
    void Wake() override;
    void Present(const uint32_t* pixels, int32_t pitch) override;
    void* CreateCursor(const OSCursorImage& image) override;
    void DestroyCursor(void* cursor) override;
    void ShowCursor(void* cursor, bool visible) override;
    int32_t ShowMessageBox(const char* utf8Text, const char* utf8Caption, uint32_t flags) override;
    OSDisplayMode GetCurrentMode() override;
    int32_t GetModes(OSDisplayMode* modes, int32_t capacity) override;
    bool SetMode(const OSDisplayMode& mode) override;
    void RestoreMode() override;
    bool IsScreenSaverEnabled() override;
    void SetScreenSaverEnabled(bool enabled) override;

    // What the test sets.
    void SetMessageBoxPolicy(MessageBoxPolicy policy, void* context);
    // The modes that can be set, and the desktop's own mode (which the
    // display shows at start and after RestoreMode).
    void SetDisplayModes(const OSDisplayMode* modes, int32_t count, const OSDisplayMode& desktop);

    // What the test reads.
    std::vector<MessageBoxRecord> GetMessageBoxes() const;
    void ClearMessageBoxes();
    bool IsFrameVisible() const;
    std::string GetFrameTitle() const;
    int32_t GetPresentCount() const;
    // The pixels of the last Present (640 x 480, empty before the first).
    std::vector<uint32_t> GetPresentedPixels() const;
    void* GetShownCursor() const;
    bool IsCursorShown() const;
    int32_t GetModeChangeCount() const;
    // Writes the last presented picture as a PNG.
    bool WritePresentedPng(const char* path) const;

private:
    mutable std::mutex mutex_;
    MessageBoxPolicy policy_ = nullptr;
    void* policyContext_ = nullptr;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<OSDisplayMode> modes_;
    OSDisplayMode desktop_;
    OSDisplayMode current_;
    int32_t modeChanges_ = 0;
    bool screenSaver_ = true;
    bool frameVisible_ = false;
    std::string title_;
    int32_t presents_ = 0;
    std::vector<uint32_t> presented_;
    void* cursor_ = nullptr;
    bool cursorShown_ = true;
    bool woken_ = false;
    std::condition_variable wake_;
};

// The installed backend when it is the headless one, else null.
OSHeadlessBackend* OSGetHeadlessBackend();
