/*
 * Checks a single-line text field made of a text visual, a caret visual and a mouse interpreter.
 * Keys go to HandleKey, which edits a byte-limited buffer and moves the caret to the end of the
 * text; a click posts a task that takes the key focus, and the focus starts the blinking caret.
 * The fixture supplies a scene, a view and a font with fixed metrics, so tests can work out boxes,
 * caret positions and pixels by hand. Time moves when a test calls RunTo, and the surface is
 * painted when it calls Draw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uu/UUDelete.h"
#include "mmfw/input/MMMouseInterpreter.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/text/MM2DTextEditMolecule.h"
#include "mmfw/text/MM2DTextEditVisuals.h"
#include "mmfw/text/MMSystemFont.h"
#include "mmfw/view/MMEnclosure.h"
#include "mmfw/view/MMView.h"
#include "platform/OSCodePage.h"
#include "platform/OSDrawingSurface.h"
#include "support/mmfw/MMTestCallbacks.h"
#include "support/mmfw/MMTestStage.h"
#include "support/mmfw/TestFont.h"

namespace {

// Counts as the first half of a double-byte character for as long as the fixture's leadBytes scope
// lives.
constexpr uint8_t kLead = 0x81;
const MMColor kTextColor = MMColor::FromRGB(0, 0, 255);
const MMColor kCaretColor = MMColor::FromRGB(255, 0, 0);
constexpr UUPointBase kOrigin{100, 50};
constexpr int32_t kFieldWidth = 60;

// second stays 0 for a single-byte character; a double-byte one arrives as one event that carries
// both bytes.
MMKeyEvent Char(uint8_t c, uint8_t second = 0)
{
    MMKeyEvent e;
    e.code = kMMKeyCodeCharacter;
    e.character = c;
    e.secondByte = second;
    return e;
}

MMKeyEvent Key(MMKeyCode code)
{
    MMKeyEvent e;
    e.code = code;
    return e;
}

// Builds a scene, a view and a field of eight bytes on a test stage. Members are initialized in
// the order they are declared, so the stage must stay above the act, the enclosure and the start
// time, which use it.
class TextEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = ALMake<MMScene>(&act.GetSceneServices(), &enclosure);
        view = ALMake<MM2DPlanarView>(&act.GetViewServices(), &enclosure, UUBoxBase(0, 0, 640, 480), 0);
        field = MakeField(8);
    }
    void TearDown() override
    {
        // Reverses the order of SetUp, since the field was made on the scene. The pointer is null
        // here after the test that destroys the field itself.
        UUDestroy(field);
        UUDestroy(view);
        UUDestroy(scene);
    }

    MM2DTextEditMolecule* MakeField(int32_t maxLength, MMVerticalAlignment alignment = MMVerticalAlignment::kBaseline,
                                    MMFont* withFont = nullptr)
    {
        return ALMake<MM2DTextEditMolecule>(scene, maxLength, kOrigin, kFieldWidth, alignment, kTextColor,
                                            withFont != nullptr ? withFont : &font, kCaretColor, 10);
    }
    MM2DStandardTEditCursorVisual& Caret() { return *field->GetCaretVisual(); }
    bool CaretShown() { return Caret().GetVisibility() == kMMVisible; }
    // Runs the stage's tasks to a time (ms since the test began).
    void RunTo(int32_t t) { stage.taskManager.RunUntil(start + t); }
    uint32_t Pixel(int32_t x, int32_t y) { return stage.drawing->GetPixels()->GetColour(x, y); }

    TestLeadByteScope leadBytes{kLead};
    MMTestStage stage;
    MMTestAct act{&stage};
    MM2DPlanarEnclosure enclosure{&stage};
    MMScene* scene = nullptr;
    MM2DPlanarView* view = nullptr;
    TestFont font;
    MM2DTextEditMolecule* field = nullptr;
    int32_t start = stage.taskManager.GetTime();
};

TEST_F(TextEditTest, StartsEmptyWithTheCaretHiddenAndAsleep)
{
    EXPECT_STREQ(field->GetText(), "");
    EXPECT_EQ(field->GetLength(), 0);
    EXPECT_EQ(field->GetMaxLength(), 8);
    EXPECT_FALSE(CaretShown());
    EXPECT_TRUE(field->GetCaretThread()->IsSleeping());
    EXPECT_EQ(Caret().GetPosition(), kOrigin);
    EXPECT_EQ(Caret().GetLayer(), 11);
    EXPECT_EQ(field->GetTextVisual()->GetInterpreter(), field->GetInterpreter());
    EXPECT_EQ(field->GetInterpreter()->GetCursor(), stage.GetCursor(kMMCursorArrow));
    EXPECT_EQ(enclosure.GetVisuals().GetCount(), 2);
    RunTo(1000);
    EXPECT_FALSE(CaretShown());
}

TEST_F(TextEditTest, KeySequenceOnAFieldOfEight)
{
    struct Step {
        MMKeyEvent event;
        // True also when the field takes a key without changing the text, as with a character that
        // does not fit or a backspace on an empty field.
        bool handled;
        std::string text;
    };
    // The rows build on each other, so their order matters. Length and limit count bytes: a, 0xE9,
    // the pair and bcd make 7, so another pair would need 9 and is refused, while the single e
    // still fits as the eighth.
    const Step steps[] = {
        {Char('a'), true, "a"},
        {Char(0x1F), false, "a"},              // control character
        {Char(0), false, "a"},                 // the zero too
        {Char('\t'), false, "a"},
        {Char(0xE9), true, "a\xE9"},           // bytes of 0x80 and above are letters
        {Char(kLead, 0x40), true, "a\xE9\x81\x40"},
        {Char('b'), true, "a\xE9\x81\x40" "b"},
        {Char('c'), true, "a\xE9\x81\x40" "bc"},
        {Char('d'), true, "a\xE9\x81\x40" "bcd"},
        {Char(kLead, 0x41), true, "a\xE9\x81\x40" "bcd"}, // 7 + 2 would not fit: swallowed
        {Char('e'), true, "a\xE9\x81\x40" "bcde"},
        {Char('f'), true, "a\xE9\x81\x40" "bcde"},        // full: swallowed
        {Key(kMMKeyCodeBackspace), true, "a\xE9\x81\x40" "bcd"},
        {Key(3), false, "a\xE9\x81\x40" "bcd"},  // Tab
        {Key(4), false, "a\xE9\x81\x40" "bcd"},  // Shift-Tab
        {Key(5), false, "a\xE9\x81\x40" "bcd"},  // Escape
        {Key(10), false, "a\xE9\x81\x40" "bcd"}, // arrows
        {Key(11), false, "a\xE9\x81\x40" "bcd"},
        {Key(12), false, "a\xE9\x81\x40" "bcd"},
        {Key(13), false, "a\xE9\x81\x40" "bcd"},
        {Key(1), false, "a\xE9\x81\x40" "bcd"}, // Delete
        {Key(kMMKeyCodeReturn), false, "a\xE9\x81\x40" "bcd"}, // no enter callback
        {Key(kMMKeyCodeBackspace), true, "a\xE9\x81\x40" "bc"},
        {Key(kMMKeyCodeBackspace), true, "a\xE9\x81\x40" "b"},
        {Key(kMMKeyCodeBackspace), true, "a\xE9\x81\x40"},
        {Key(kMMKeyCodeBackspace), true, "a\xE9"}, // the double-byte character goes whole
        {Key(kMMKeyCodeBackspace), true, "a"},
        {Key(kMMKeyCodeBackspace), true, ""},
        {Key(kMMKeyCodeBackspace), true, ""}, // empty: nothing changes
    };
    int32_t row = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(field->HandleKey(s.event), s.handled) << "row " << row;
        EXPECT_EQ(std::string(field->GetText()), s.text) << "row " << row;
        EXPECT_EQ(field->GetLength(), static_cast<int32_t>(s.text.size())) << "row " << row;
        // The caret follows the end of the text.
        EXPECT_EQ(Caret().GetPosition().x, kOrigin.x + font.GetTextWidth(s.text.c_str(), 0)) << "row " << row;
        ++row;
    }
}

TEST_F(TextEditTest, ReturnPostsTheEnterCallbackOnItsGroup)
{
    int32_t entered = 0;
    field->SetEnterCallback(MMTaskCallback(scene->GetTaskGroup(), MMTestCallback([&] { ++entered; })));
    field->SetText("Tamsel");
    EXPECT_TRUE(field->HandleKey(Key(kMMKeyCodeReturn)));
    EXPECT_EQ(entered, 0); // posted, not called
    RunTo(0);
    EXPECT_EQ(entered, 1);
    EXPECT_STREQ(field->GetText(), "Tamsel");

    // A callback without a task group is not posted.
    field->SetEnterCallback(MMTaskCallback(nullptr, MMTestCallback([&] { ++entered; })));
    // Gives the same result as a field with no callback set: the key stays unhandled.
    EXPECT_FALSE(field->HandleKey(Key(kMMKeyCodeReturn)));
    RunTo(10);
    EXPECT_EQ(entered, 1);
}

TEST_F(TextEditTest, SetTextKeepsWithinTheMaximumAndWholeCharacters)
{
    struct Case {
        const char* text;
        const char* kept;
    };
    // The limit is 8 bytes. abcdefg and a pair are 9, and a cut at 8 would leave a lone lead byte,
    // so 7 are kept; abcdef and the pair are exactly 8 and stay whole. Null counts as an empty
    // text.
    const Case cases[] = {
        {"abc", "abc"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefghij", "abcdefgh"},
        {"abcdefg\x81\x40", "abcdefg"}, // the pair would be split: left out
        {"abcdef\x81\x40xyz", "abcdef\x81\x40"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        field->SetText(c.text);
        EXPECT_STREQ(field->GetText(), c.kept) << (c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(field->GetLength(), static_cast<int32_t>(std::strlen(c.kept)));
        EXPECT_EQ(Caret().GetPosition().x, kOrigin.x + font.GetTextWidth(c.kept, 0));
    }
    // After a cut text a character still fits where there is room.
    field->SetText("abcdefg\x81\x40");
    EXPECT_TRUE(field->HandleKey(Char('z')));
    EXPECT_STREQ(field->GetText(), "abcdefgz");
}

TEST_F(TextEditTest, NegativeMaximumHoldsNothing)
{
    // The maximum is clamped to 0. Typing is still reported as handled, as in a full field.
    MM2DTextEditMolecule* none = MakeField(-5);
    EXPECT_EQ(none->GetMaxLength(), 0);
    EXPECT_TRUE(none->HandleKey(Char('a')));
    EXPECT_STREQ(none->GetText(), "");
    none->SetText("abc");
    EXPECT_STREQ(none->GetText(), "");
    UUDestroy(none);
}

TEST_F(TextEditTest, CaretBlinksEvery200MillisecondsWithTheFocus)
{
    field->TakeKeyFocus();
    EXPECT_TRUE(field->HasKeyFocus());
    EXPECT_EQ(scene->GetKeyFocus(), field);
    RunTo(0);
    EXPECT_TRUE(CaretShown());
    // The first two changes are checked one millisecond before and exactly at their time, so an
    // interval of 199 or 201 would fail.
    RunTo(199);
    EXPECT_TRUE(CaretShown());
    RunTo(200);
    EXPECT_FALSE(CaretShown());
    RunTo(399);
    EXPECT_FALSE(CaretShown());
    RunTo(400);
    EXPECT_TRUE(CaretShown());
    RunTo(600);
    EXPECT_FALSE(CaretShown());
}

TEST_F(TextEditTest, PausingTheSceneFreezesTheCaret)
{
    field->TakeKeyFocus();
    RunTo(100);
    ASSERT_TRUE(CaretShown());
    // Stops the scene after 100 of the 200 ms, so the resume at 1000 puts the next change at 1100
    // rather than at once or at 1200.
    scene->Pause();
    RunTo(1000);
    EXPECT_TRUE(CaretShown());
    scene->Resume();
    RunTo(1099); // 100 ms of the scene's time were left
    EXPECT_TRUE(CaretShown());
    RunTo(1100);
    EXPECT_FALSE(CaretShown());
}

TEST_F(TextEditTest, LosingTheFocusHidesTheCaretAndStopsTheBlinking)
{
    field->TakeKeyFocus();
    RunTo(0);
    ASSERT_TRUE(CaretShown());
    // Hides the caret within the call; no task has to run first.
    scene->SetKeyFocus(nullptr);
    EXPECT_FALSE(field->HasKeyFocus());
    EXPECT_FALSE(CaretShown());
    EXPECT_TRUE(field->GetCaretThread()->IsSleeping());
    RunTo(1000);
    EXPECT_FALSE(CaretShown());

    // Back again: shown at once, then blinking from there.
    field->TakeKeyFocus();
    RunTo(1000);
    EXPECT_TRUE(CaretShown());
    // The blink restarts from the new focus at 1000 and keeps nothing of the earlier rhythm, so
    // the caret goes dark at 1200.
    RunTo(1200);
    EXPECT_FALSE(CaretShown());
}

TEST_F(TextEditTest, ClickTakesTheFocusInTheNextFrame)
{
    // A point 5 right of the origin and 2 above the baseline lies inside the field's box. The
    // press gives the interpreter the mouse at once, but the focus has to wait for the task.
    MMMouseEvent press{0, kOrigin.x + 5, kOrigin.y - 2, kMMMouseButtonDown | kMMMouseWentDown};
    act.HandleMouseEvent(press);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), field->GetInterpreter());
    EXPECT_FALSE(field->HasKeyFocus()); // a task, not a call
    RunTo(0);
    EXPECT_TRUE(field->HasKeyFocus());
    EXPECT_TRUE(CaretShown());
    EXPECT_EQ(act.GetFocusScene(), scene);

    // The caret is drawn in the caret colour at the end of the text.
    act.Draw();
    const int32_t baseline = kOrigin.y;
    // The field is empty, so the caret stands at the origin. It is 2 pixels wide: columns 100 and
    // 101 are red and 102 stays black. The second check takes its top row.
    EXPECT_EQ(Pixel(kOrigin.x, baseline - 1), 0x00FF0000u);
    EXPECT_EQ(Pixel(kOrigin.x + 1, baseline - TestFont::kCellAscent), 0x00FF0000u);
    EXPECT_EQ(Pixel(kOrigin.x + 2, baseline - 1), 0u);
}

TEST_F(TextEditTest, ClickAboveTheCellMissesTheField)
{
    // The field's box runs from the cell ascent above the baseline to the
    // descent below it, across the field's width.
    struct Case {
        int32_t x;
        int32_t y;
        bool hits;
    };
    // The left and top edges belong to the box, the right and bottom ones do not. With the origin
    // at x = 100 and a width of 60, 159 hits and 160 misses.
    const Case cases[] = {
        {kOrigin.x, kOrigin.y - TestFont::kCellAscent, true},
        {kOrigin.x, kOrigin.y - TestFont::kCellAscent - 1, false},
        {kOrigin.x + kFieldWidth - 1, kOrigin.y + TestFont::kDescent - 1, true},
        {kOrigin.x + kFieldWidth, kOrigin.y, false},
        {kOrigin.x - 1, kOrigin.y, false},
        {kOrigin.x, kOrigin.y + TestFont::kDescent, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field->GetTextVisual()->ContainsPoint(c.x, c.y), c.hits) << c.x << "," << c.y;
    // The same rule through the mouse events: a press one row above the box must not post a focus
    // task.
    act.HandleMouseEvent({0, kOrigin.x + 5, kOrigin.y - TestFont::kCellAscent - 1, kMMMouseWentDown});
    RunTo(0);
    EXPECT_FALSE(field->HasKeyFocus());
}

TEST_F(TextEditTest, HidingTheFieldDropsTheFocusAndTheMouse)
{
    act.HandleMouseEvent({0, kOrigin.x + 5, kOrigin.y - 2, kMMMouseWentDown});
    RunTo(0);
    ASSERT_TRUE(field->HasKeyFocus());
    // The interpreter still holds the mouse, as no release was sent, so hiding the field has
    // something to let go.
    ASSERT_EQ(act.GetMouseContext().GetInterpreter(), field->GetInterpreter());
    field->SetVisibility(kMMHidden);
    EXPECT_EQ(scene->GetKeyFocus(), nullptr);
    EXPECT_FALSE(field->HasKeyFocus());
    EXPECT_FALSE(CaretShown());
    EXPECT_EQ(field->GetTextVisual()->GetVisibility(), kMMHidden);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    // With the key focus gone nothing takes the key, so the act reports it as unhandled.
    EXPECT_FALSE(act.HandleKey(Char('x')));

    field->SetVisibility(kMMVisible);
    EXPECT_EQ(field->GetTextVisual()->GetVisibility(), kMMVisible);
    EXPECT_FALSE(CaretShown()); // the caret follows the focus, not the field
}

TEST_F(TextEditTest, HidingAnInactiveScenesFieldClearsThePendingFocus)
{
    scene->SetKeyFocus(field); // the scene is not active: no focus yet
    ASSERT_FALSE(field->HasKeyFocus());
    field->SetVisibility(kMMHidden);
    EXPECT_EQ(scene->GetKeyFocus(), nullptr);
    // Activating the scene would hand the focus to a field it still remembered, so a hidden field
    // would end up taking keys.
    scene->TakeFocus();
    EXPECT_FALSE(field->HasKeyFocus());
}

TEST_F(TextEditTest, TextWiderThanTheFieldKeepsTheCaretAtTheRightEdge)
{
    // The limit of 40 keeps SetText from cutting the text, so only the width matters. Characters
    // advance 6 pixels here: 12 of them give 72, which is held at 60, while 9 give 54 and are not
    // held back.
    MM2DTextEditMolecule* wide = MakeField(40);
    wide->SetText("0123456789AB"); // 72 pixels in a field of 60
    EXPECT_EQ(wide->GetCaretVisual()->GetPosition(), UUPointBase(kOrigin.x + kFieldWidth, kOrigin.y));
    wide->SetText("0123456789"); // exactly 60
    EXPECT_EQ(wide->GetCaretVisual()->GetPosition(), UUPointBase(kOrigin.x + kFieldWidth, kOrigin.y));
    wide->SetText("012345678");
    EXPECT_EQ(wide->GetCaretVisual()->GetPosition(), UUPointBase(kOrigin.x + 54, kOrigin.y));
    UUDestroy(wide);
}

TEST_F(TextEditTest, VerticalAlignmentMovesBaselineBoxAndCaret)
{
    // Ascent 8: middle puts the baseline 4 below the origin, top 8 below.
    for (MMVerticalAlignment alignment :
         {MMVerticalAlignment::kBaseline, MMVerticalAlignment::kMiddle, MMVerticalAlignment::kTop}) {
        MM2DTextEditMolecule* f = MakeField(8, alignment);
        // Relies on the numeric values 0, 1 and 2 of baseline, middle and top. Multiplying before
        // dividing gives 8 * 1 / 2 = 4 for middle, so its baseline is at 54; dividing halves first
        // would give 0.
        const int32_t halves = static_cast<int32_t>(alignment); // of the ascent, below the origin
        const int32_t baseline = kOrigin.y + TestFont::kAscent * halves / 2;
        EXPECT_EQ(f->GetTextVisual()->GetBounds(),
                  UUBoxBase(kOrigin.x, baseline - TestFont::kCellAscent, kOrigin.x + kFieldWidth,
                            baseline + TestFont::kDescent))
            << halves;
        EXPECT_EQ(f->GetCaretVisual()->GetPosition(), UUPointBase(kOrigin.x, baseline)) << halves;
        EXPECT_EQ(f->GetCaretVisual()->GetBounds(),
                  UUBoxBase(kOrigin.x, baseline - TestFont::kCellAscent, kOrigin.x + 2, baseline + TestFont::kDescent));
        UUDestroy(f);
    }
}

TEST_F(TextEditTest, DrawsTheBufferAtTheOriginInTheTextColour)
{
    field->SetText("ab");
    font.ClearDrawCalls();
    act.Draw();
    ASSERT_EQ(font.GetDrawCalls().size(), 1u);
    const TestFont::DrawCall& call = font.GetDrawCalls()[0];
    EXPECT_EQ(call.text, "ab");
    EXPECT_EQ(call.x, kOrigin.x);
    EXPECT_EQ(call.y, kOrigin.y);
    EXPECT_EQ(call.color, kTextColor);
    // A glyph is a box 5 pixels wide in an advance of 6. The a covers columns 100 to 104 and the b
    // 106 to 110, so 105 and 111 stay black.
    EXPECT_EQ(Pixel(kOrigin.x, kOrigin.y - 1), 0x000000FFu);
    EXPECT_EQ(Pixel(kOrigin.x + 10, kOrigin.y - TestFont::kAscent), 0x000000FFu);
    EXPECT_EQ(Pixel(kOrigin.x + 5, kOrigin.y - 1), 0u); // the gaps after the glyph boxes
    EXPECT_EQ(Pixel(kOrigin.x + 11, kOrigin.y - 1), 0u);
    EXPECT_EQ(Pixel(kOrigin.x + 4, kOrigin.y), 0u); // nothing below the baseline

    // Typing redraws the field.
    font.ClearDrawCalls();
    field->HandleKey(Char('c'));
    act.Draw();
    ASSERT_FALSE(font.GetDrawCalls().empty());
    EXPECT_EQ(font.GetDrawCalls().back().text, "abc");
}

TEST_F(TextEditTest, MovingTheTextVisualMovesItsBox)
{
    MM2DStandardTEditTextVisual* text = field->GetTextVisual();
    const UUBoxBase before = text->GetBounds();
    text->SetPosition(UUPointBase(10, 20));
    // The box shifts by the difference between the positions, here -90 and -30, and keeps its
    // size.
    EXPECT_EQ(text->GetBounds(), before + UUDeltaBase(10 - kOrigin.x, 20 - kOrigin.y));
}

TEST_F(TextEditTest, FieldOutsideAnEnclosureHasNoBoxYet)
{
    // Without an enclosure the field's visuals have no surface, so no box can be computed. The
    // scene is a local and must outlive f, which is why f is destroyed before the test ends.
    MMScene loose(&act.GetSceneServices(), nullptr);
    auto* f = ALMake<MM2DTextEditMolecule>(&loose, 8, kOrigin, kFieldWidth, MMVerticalAlignment::kBaseline, kTextColor,
                                           &font, kCaretColor, 1);
    EXPECT_TRUE(f->GetTextVisual()->GetBounds().IsEmpty());
    EXPECT_TRUE(f->HandleKey(Char('q')));
    EXPECT_STREQ(f->GetText(), "q");
    // Once it has a surface the box is computed, not a stale empty one.
    enclosure.AddVisual(f->GetTextVisual());
    EXPECT_FALSE(f->GetTextVisual()->GetBounds().IsEmpty());
    enclosure.RemoveVisual(f->GetTextVisual());
    UUDestroy(f);
}

TEST_F(TextEditTest, HitBoxIsRightForASystemFontBeforeItFirstDraws)
{
    MMSystemFont arial("Arial", 16);
    ASSERT_TRUE(arial.IsOpen());
    MM2DTextEditMolecule* f = MakeField(8, MMVerticalAlignment::kTop, &arial); // baseline = y + ascent
    const int32_t baseline = kOrigin.y + arial.GetAscent();
    // Uses the cell ascent, not the ascent that set the baseline, so the two may differ and the
    // box need not start at the origin.
    const int32_t top = baseline - arial.GetCellAscent();
    // The metrics must be ready without a draw; a cell ascent still at 0 would put the top of the
    // box on the baseline.
    EXPECT_GT(arial.GetCellAscent(), 0);
    EXPECT_TRUE(f->GetTextVisual()->ContainsPoint(kOrigin.x, top));
    EXPECT_FALSE(f->GetTextVisual()->ContainsPoint(kOrigin.x, top - 1));
    EXPECT_TRUE(f->GetTextVisual()->ContainsPoint(kOrigin.x, baseline + arial.GetDescent() - 1));
    EXPECT_FALSE(f->GetTextVisual()->ContainsPoint(kOrigin.x, baseline + arial.GetDescent()));
    UUDestroy(f);
}

TEST_F(TextEditTest, DestroyingAFocusedFieldLeavesNothingBehind)
{
    act.HandleMouseEvent({0, kOrigin.x + 5, kOrigin.y - 2, kMMMouseWentDown});
    RunTo(0);
    ASSERT_TRUE(field->HasKeyFocus());
    UUDestroy(field);
    // Keeps TearDown from destroying the field a second time.
    field = nullptr;
    EXPECT_EQ(scene->GetKeyFocus(), nullptr);
    EXPECT_EQ(act.GetMouseContext().GetInterpreter(), nullptr);
    EXPECT_EQ(enclosure.GetVisuals().GetCount(), 0);
    RunTo(2000); // no caret step is left to run
    EXPECT_FALSE(act.HandleKey(Char('x')));
}

} // namespace
