/*
 * Checks which queued character message counts as the product of a given key, and that taking it
 * out leaves the rest of the queue alone. The matching rule is tried first on hand-made messages
 * with no queue involved. The fixture tests then post to the calling thread's own queue, ask for
 * the removal and look at what is left. That queue outlives a single test, so the fixture empties
 * it before and after.
 */
#include <gtest/gtest.h>

#include "platform/OSKeyboard.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSThread.h"

namespace {

OSWindowHandle Window(uintptr_t n) { return reinterpret_cast<OSWindowHandle>(n); }

// The scan code goes in from bit 16 up and the lowest bit is set: scan 15 gives 0xF0001. A message
// posted with a plain 1 therefore has no scan code.
int64_t KeyParam(uint32_t scan) { return 1 | (static_cast<int64_t>(scan) << 16); }

OSMessage Message(OSWindowHandle window, uint32_t id, uint64_t wparam, int64_t lparam)
{
    OSMessage m;
    m.window = window;
    m.id = id;
    m.wparam = wparam;
    m.lparam = lparam;
    return m;
}

class KeyboardQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    static void Drain()
    {
        OSMessage m;
        // The peek gives false on an empty queue instead of blocking, which ends the loop.
        while (OSPeekMessage(m, OSPeekMode::Remove)) {
        }
    }
    void Post(OSWindowHandle window, uint32_t id, uint64_t wparam, int64_t lparam)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on without the message.
        ASSERT_TRUE(OSPostMessage(self, Message(window, id, wparam, lparam)));
    }
    const OSThreadId self = OSGetCurrentThreadId();
    OSWindowHandle control = Window(0x10);
};

TEST(Keyboard, ControlCharactersOfKeys)
{
    EXPECT_EQ(OSControlCharacterOfKey(OS_VK_TAB), '\t');
    EXPECT_EQ(OSControlCharacterOfKey(OS_VK_RETURN), '\r');
    EXPECT_EQ(OSControlCharacterOfKey(OS_VK_BACK), '\b');
    EXPECT_EQ(OSControlCharacterOfKey(OS_VK_ESCAPE), 0x1B);
    EXPECT_EQ(OSControlCharacterOfKey('A'), 0);
    EXPECT_EQ(OSControlCharacterOfKey(OS_VK_DELETE), 0);
}

TEST(Keyboard, CharacterBelongsToItsKey)
{
    // A character with a scan code belongs to the key with that scan code.
    EXPECT_TRUE(OSIsCharOfKey(OS_VK_TAB, KeyParam(15), Message(nullptr, OSM_CHAR, 'x', KeyParam(15))));
    // The scan code wins over the character: '\t' is Tab's own, yet 16 against 15 refuses it.
    EXPECT_FALSE(OSIsCharOfKey(OS_VK_TAB, KeyParam(15), Message(nullptr, OSM_CHAR, '\t', KeyParam(16))));
    // Without one, only the key's own control character does.
    EXPECT_TRUE(OSIsCharOfKey(OS_VK_TAB, KeyParam(15), Message(nullptr, OSM_CHAR, '\t', 1)));
    EXPECT_FALSE(OSIsCharOfKey(OS_VK_TAB, KeyParam(15), Message(nullptr, OSM_CHAR, '\r', 1)));
    // Delete maps to 0, no control character, so 0x7F is not taken as its product.
    EXPECT_FALSE(OSIsCharOfKey(OS_VK_DELETE, KeyParam(83), Message(nullptr, OSM_CHAR, 0x7F, 1)));
    EXPECT_FALSE(OSIsCharOfKey(OS_VK_TAB, KeyParam(15), Message(nullptr, OSM_KEYDOWN, OS_VK_TAB, KeyParam(15))));
}

TEST_F(KeyboardQueueTest, RemovesTheCharacterThatFollowsItsKey)
{
    Post(control, OSM_CHAR, '\t', 1);
    Post(control, OSM_LBUTTONDOWN, 0, 0); // not a keyboard message: no matter
    EXPECT_TRUE(OSRemoveCharOfKey(control, OS_VK_TAB, KeyParam(15)));
    OSMessage m;
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Remove));
    EXPECT_EQ(m.id, OSM_LBUTTONDOWN);
    EXPECT_FALSE(OSPeekMessage(m, OSPeekMode::Remove));
}

TEST_F(KeyboardQueueTest, LeavesTheCharacterOfAnotherKeyAlone)
{
    // The key produced no character; the next key's character is queued.
    Post(control, OSM_KEYDOWN, 'A', KeyParam(30));
    Post(control, OSM_CHAR, 'a', KeyParam(30));
    EXPECT_FALSE(OSRemoveCharOfKey(control, OS_VK_RETURN, KeyParam(28)));
    // A typed character that is not the key's control character stays too.
    Drain();
    Post(control, OSM_CHAR, 'q', 1);
    EXPECT_FALSE(OSRemoveCharOfKey(control, OS_VK_ESCAPE, KeyParam(1)));
    OSMessage m;
    ASSERT_TRUE(OSPeekMessage(m, OSPeekMode::Remove));
    EXPECT_EQ(m.wparam, uint64_t{'q'});
}

TEST_F(KeyboardQueueTest, OnlyTheWindowsOwnQueueIsLookedAt)
{
    Post(Window(0x20), OSM_CHAR, '\b', 1);
    EXPECT_FALSE(OSRemoveCharOfKey(control, OS_VK_BACK, KeyParam(14)));
    // Succeeds only because the refused call before it left the '\b' in the queue.
    EXPECT_TRUE(OSRemoveCharOfKey(Window(0x20), OS_VK_BACK, KeyParam(14)));
}

} // namespace
