/*
 * Replaces a real display with fields in memory: what the window layer shows, presents or sets is
 * stored, and a test reads it back through the getters. Both sides meet at mutex_, and strings,
 * lists and pixels are returned as copies, so a caller can keep them while other threads go on.
 * WaitEvents and Wake work together through the woken_ flag and its condition variable. A message
 * box is answered at once, by the test's policy or by a default, and then recorded.
 */
#include "platform/headless/OSHeadlessBackend.h"

#include <chrono>

#include "platform/OSWindowMessages.h"
#include "platform/headless/OSPng.h"

namespace {

// Only the size is kept, not the picture; the object's address is the cursor handle, which stays
// valid until DestroyCursor.
struct HeadlessCursor {
    int32_t width;
    int32_t height;
};

} // namespace

OSHeadlessBackend::OSHeadlessBackend()
{
    static const OSDisplayMode kModes[] = {{640, 480, 32}, {640, 480, 16}, {1024, 768, 32}};
    modes_.assign(kModes, kModes + 3);
    desktop_ = {1024, 768, 32};
    current_ = desktop_;
}

void OSHeadlessBackend::ShowFrame(bool visible)
{
    std::lock_guard<std::mutex> lock(mutex_);
    frameVisible_ = visible;
}

void OSHeadlessBackend::SetFrameTitle(const char* utf8Title)
{
    std::lock_guard<std::mutex> lock(mutex_);
    title_ = utf8Title != nullptr ? utf8Title : "";
}

void OSHeadlessBackend::WaitEvents(int32_t timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The flag is looked at before sleeping, so a Wake that came earlier isn't lost and the wait
    // returns at once. A negative timeout waits without limit.
    if (!woken_) {
        if (timeout < 0)
            wake_.wait(lock, [this] { return woken_; });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(timeout), [this] { return woken_; });
    }
    // Cleared after a timeout too; several wakes before one wait count as a single one.
    woken_ = false;
}

void OSHeadlessBackend::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    // Notified after the lock is released, so that the woken thread doesn't run straight into a
    // held mutex.
    wake_.notify_all();
}

void OSHeadlessBackend::Present(const uint32_t* pixels, int32_t pitch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++presents_;
    presented_.resize(static_cast<size_t>(OS_PICTURE_WIDTH) * OS_PICTURE_HEIGHT);
    // The pitch counts pixels, not bytes. Rows are packed on the way: with a pitch of 704, row 1
    // is read from index 704 and stored at index 640.
    for (int32_t y = 0; y < OS_PICTURE_HEIGHT; ++y)
        for (int32_t x = 0; x < OS_PICTURE_WIDTH; ++x)
            presented_[static_cast<size_t>(y) * OS_PICTURE_WIDTH + x] =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + x];
}

void* OSHeadlessBackend::CreateCursor(const OSCursorImage& image)
{
    return new HeadlessCursor{image.width, image.height};
}

void OSHeadlessBackend::DestroyCursor(void* cursor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Forgotten before the delete, so that GetShownCursor doesn't return a freed handle.
    if (cursor_ == cursor)
        cursor_ = nullptr;
    delete static_cast<HeadlessCursor*>(cursor);
}

void OSHeadlessBackend::ShowCursor(void* cursor, bool visible)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cursor_ = cursor;
    cursorShown_ = visible;
}

int32_t OSHeadlessBackend::ShowMessageBox(const char* utf8Text, const char* utf8Caption, uint32_t flags)
{
    MessageBoxRecord record;
    record.text = utf8Text != nullptr ? utf8Text : "";
    record.caption = utf8Caption != nullptr ? utf8Caption : "";
    record.flags = flags;
    MessageBoxPolicy policy;
    void* context;
    {
        // The policy is copied under the lock but called without it. The mutex isn't recursive, so
        // a policy that used one of the locking getters would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        policy = policy_;
        context = policyContext_;
    }
    if (policy != nullptr) {
        record.answer = policy(record, context);
    } else {
        // The low four bits hold the button set: flags 0x34 give 4, which is OS_MB_YESNO, so the
        // answer is OS_IDYES. The other sets get OS_IDOK.
        const uint32_t buttons = flags & 0xF;
        record.answer = buttons == OS_MB_YESNO ? OS_IDYES : OS_IDOK;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored only once the answer is known, so a running policy doesn't find its own box in
    // GetMessageBoxes.
    boxes_.push_back(record);
    return record.answer;
}

OSDisplayMode OSHeadlessBackend::GetCurrentMode()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

int32_t OSHeadlessBackend::GetModes(OSDisplayMode* modes, int32_t capacity)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t count = static_cast<int32_t>(modes_.size());
    for (int32_t i = 0; i < count && i < capacity; ++i)
        modes[i] = modes_[static_cast<size_t>(i)];
    // The full number of modes, even when capacity was smaller; a call with capacity 0 writes
    // nothing and just asks for the count.
    return count;
}

bool OSHeadlessBackend::SetMode(const OSDisplayMode& mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A field of 0 means keep the current value: {0, 0, 16} while at 640 x 480 x 32 asks for 640 x
    // 480 x 16.
    OSDisplayMode wanted = mode;
    if (wanted.width == 0)
        wanted.width = current_.width;
    if (wanted.height == 0)
        wanted.height = current_.height;
    if (wanted.bitsPerPixel == 0)
        wanted.bitsPerPixel = current_.bitsPerPixel;
    for (const OSDisplayMode& m : modes_) {
        if (m == wanted) {
            current_ = wanted;
            ++modeChanges_;
            return true;
        }
    }
    // The desktop mode can be set even when the list given to SetDisplayModes doesn't contain it.
    if (wanted == desktop_) {
        current_ = wanted;
        ++modeChanges_;
        return true;
    }
    return false;
}

void OSHeadlessBackend::RestoreMode()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a real change is counted here, whereas SetMode also counts setting the mode that is
    // already current.
    if (!(current_ == desktop_)) {
        current_ = desktop_;
        ++modeChanges_;
    }
}

bool OSHeadlessBackend::IsScreenSaverEnabled()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return screenSaver_;
}

void OSHeadlessBackend::SetScreenSaverEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    screenSaver_ = enabled;
}

void OSHeadlessBackend::SetMessageBoxPolicy(MessageBoxPolicy policy, void* context)
{
    std::lock_guard<std::mutex> lock(mutex_);
    policy_ = policy;
    policyContext_ = context;
}

void OSHeadlessBackend::SetDisplayModes(const OSDisplayMode* modes, int32_t count, const OSDisplayMode& desktop)
{
    std::lock_guard<std::mutex> lock(mutex_);
    modes_.clear();
    for (int32_t i = 0; i < count; ++i)
        modes_.push_back(modes[i]);
    desktop_ = desktop;
    // The display jumps to the new desktop mode without raising the mode change count.
    current_ = desktop;
}

std::vector<OSHeadlessBackend::MessageBoxRecord> OSHeadlessBackend::GetMessageBoxes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

void OSHeadlessBackend::ClearMessageBoxes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
}

bool OSHeadlessBackend::IsFrameVisible() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frameVisible_;
}

std::string OSHeadlessBackend::GetFrameTitle() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return title_;
}

int32_t OSHeadlessBackend::GetPresentCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return presents_;
}

std::vector<uint32_t> OSHeadlessBackend::GetPresentedPixels() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return presented_;
}

void* OSHeadlessBackend::GetShownCursor() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cursor_;
}

bool OSHeadlessBackend::IsCursorShown() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cursorShown_;
}

int32_t OSHeadlessBackend::GetModeChangeCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return modeChanges_;
}

bool OSHeadlessBackend::WritePresentedPng(const char* path) const
{
    // Works on a copy, so the mutex isn't held while the file is written and Present isn't blocked
    // by it.
    std::vector<uint32_t> pixels = GetPresentedPixels();
    if (pixels.empty())
        return false;
    return OSWritePng(path, pixels.data(), OS_PICTURE_WIDTH, OS_PICTURE_HEIGHT, OS_PICTURE_WIDTH);
}

OSBackend* OSMakeHeadlessBackend() { return new OSHeadlessBackend; }

// Also null when no backend is installed, as dynamic_cast passes null through.
OSHeadlessBackend* OSGetHeadlessBackend() { return dynamic_cast<OSHeadlessBackend*>(OSGetBackend()); }
