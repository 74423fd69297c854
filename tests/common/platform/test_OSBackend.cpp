#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/OSCursor.h"
#include "platform/OSDisplay.h"
#include "platform/OSMessageBox.h"
#include "platform/OSWindow.h"
#include "platform/headless/OSHeadlessBackend.h"

namespace {

// A headless backend that, like SDL, wants every call on the main thread,
// and notes the threads its calls come on.
class MainThreadBackend : public OSHeadlessBackend {
public:
    bool NeedsMainThread() const override { return true; }
    int32_t ShowMessageBox(const char* text, const char* caption, uint32_t flags) override
    {
        threads.push_back(OSGetCurrentThreadId());
        return OSHeadlessBackend::ShowMessageBox(text, caption, flags);
    }
    void ShowCursor(void* cursor, bool visible) override
    {
        threads.push_back(OSGetCurrentThreadId());
        OSHeadlessBackend::ShowCursor(cursor, visible);
    }
    bool SetMode(const OSDisplayMode& mode) override
    {
        threads.push_back(OSGetCurrentThreadId());
        return OSHeadlessBackend::SetMode(mode);
    }
    std::vector<OSThreadId> threads; // only the main thread writes it
};

TEST(MainThreadCalls, CallsFromOtherThreadsRunOnTheMainThread)
{
    auto* backend = new MainThreadBackend;
    ASSERT_TRUE(OSInstallBackend(backend));
    const OSThreadId main = OSGetCurrentThreadId();
    std::atomic<bool> done{false};
    std::atomic<int32_t> answer{0};
    std::atomic<bool> modeSet{false};
    std::thread worker([&] {
        answer = OSMessageBox(nullptr, "from the stage", "Stage", OS_MB_OK);
        OSSetCursor(nullptr);
        modeSet = OSSetDisplayMode({640, 480, 32});
        done = true;
    });
    // The main thread's loop serves the carried-over calls.
    for (int guard = 0; guard < 10000 && !done; ++guard)
        OSWaitWindowMessage(10);
    worker.join();
    EXPECT_EQ(answer.load(), OS_IDOK);
    EXPECT_TRUE(modeSet.load());
    ASSERT_EQ(backend->threads.size(), 3u);
    for (OSThreadId t : backend->threads)
        EXPECT_EQ(t, main);
    EXPECT_EQ(backend->GetMessageBoxes().size(), 1u);
    EXPECT_FALSE(backend->IsCursorShown());
    // On the main thread itself the call is direct.
    OSSetCursor(OSGetArrowCursor());
    EXPECT_EQ(backend->threads.size(), 4u);
    OSRemoveBackend();
}

// Notes the handles it makes, so a test can tell which cursor is shown.
class CursorBackend : public MainThreadBackend {
public:
    void* CreateCursor(const OSCursorImage& image) override
    {
        void* handle = OSHeadlessBackend::CreateCursor(image);
        made.push_back(handle);
        return handle;
    }
    std::vector<void*> made; // only the main thread writes it
};

TEST(MainThreadCalls, TheLastCursorSetIsShownWhateverOrderTheCallsArriveIn)
{
    auto* backend = new CursorBackend;
    ASSERT_TRUE(OSInstallBackend(backend));
    const uint32_t pixels[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    OSCursor* early = OSCreateCursor(pixels, 2, 2, 0, 0);
    OSCursor* late = OSCreateCursor(pixels, 2, 2, 1, 1);
    ASSERT_EQ(backend->made.size(), 2u);
    std::atomic<bool> done{false};
    // The stage sets one cursor; its call waits for the main thread.
    std::thread worker([&] {
        OSSetCursor(early);
        done = true;
    });
    for (int guard = 0; guard < 100000 && OSGetCursor() != early; ++guard)
        std::this_thread::yield();
    ASSERT_EQ(OSGetCursor(), early);
    // Meanwhile the main thread sets another, then serves the stage's call.
    OSSetCursor(late);
    for (int guard = 0; guard < 10000 && !done; ++guard)
        OSWaitWindowMessage(10);
    worker.join();
    EXPECT_EQ(OSGetCursor(), late);
    EXPECT_EQ(backend->GetShownCursor(), backend->made[1]);
    OSDestroyCursor(early);
    OSDestroyCursor(late);
    EXPECT_EQ(OSGetCursor(), OSGetArrowCursor());
    OSRemoveBackend();
}

} // namespace
