#pragma once
// What acts, scenes, cursors and input strategies ask of the stage that shows
// them. The stage itself implements this; tests give a stand-in.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "mmfw/surface/MMSurface.h"
#include "mmfw/task/MMRectangleList.h"
#include "mmfw/view/MMEnclosure.h"

class MMAct;
class MMCursor;
class MMCursorControl;
class MMDisplayModeStrategy;
class MMSoundManager;
class MMTaskGroup;
class MMTaskManager;
struct OSCursor;
struct OSWindowRecord;

// One palette entry as acts keep it: blue, green, red, flags.
struct MMPaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t flags = 0;
};
static_assert(sizeof(MMPaletteEntry) == 4);
// The entry as the drawing surface keeps colours: 0x00RRGGBB.
constexpr uint32_t MMPaletteColour(const MMPaletteEntry& entry)
{
    return (uint32_t{entry.red} << 16) | (uint32_t{entry.green} << 8) | entry.blue;
}
constexpr int32_t kMMPaletteSize = 256;

class MMStage : public MMDrawingSurfaceSource {
public:
    ~MMStage() override = default;

    // Acts.
    virtual void SetDisplayModeStrategy(MMDisplayModeStrategy* strategy) = 0;
    // Takes the keyboard focus for the stage control.
    virtual void TakeFocus() = 0;
    // Makes the act the focus act; it is activated when the stage has the
    // focus. Null leaves the stage without a focus act.
    virtual void SetFocusAct(MMAct* act) = 0;
    virtual MMAct* GetFocusAct() const = 0;
    virtual UUBoxBase GetBounds() const = 0;
    // Adds a region, in drawing-surface coordinates, to the region the next
    // present copies to the screen.
    virtual void InvalidateRegion(const MMRectangleList& region) = 0;
    virtual const MMRectangleList& GetPendingRegion() const = 0;
    virtual MMControlSurface* GetControlSurface() const = 0;

    // Cursors: the cursor table by id and the cursor control.
    virtual MMCursor* GetCursor(int32_t id) const = 0;
    virtual MMCursorControl* GetCursorControl() = 0;
    // Hands the stage control the cursor to show; null hides the pointer.
    virtual void SetControlCursor(OSCursor* cursor) = 0;
    virtual bool HasStageControl() const = 0;

    // Tasks and sounds.
    virtual MMTaskManager* GetTaskManager() = 0;
    virtual MMTaskGroup* GetRootTaskGroup() = 0;
    // The sound manager the scenes make their sound groups over.
    virtual MMSoundManager* GetSoundManager() = 0;

    // Input, in the order the strategy hands it on. Mouse and key events
    // carry clock times; the stage turns them into stage times.
    virtual void HandleMouseEvent(const MMMouseEvent& event) = 0;
    virtual void HandleMouseLeave(int32_t time) = 0;
    virtual void HandleKey(const MMKeyEvent& event) = 0;
    virtual void HandleHotKey(int32_t commandId, int32_t time) = 0;
    virtual void HandleUserMessage(uint64_t wparam, int64_t lparam, int32_t time) = 0;
    // Asks the stage loop to run frames up to a stage time.
    virtual void QueueTime(int32_t stageTime, bool run) = 0;
    virtual bool HasQueuedTime() const = 0;
    // The stage time of a clock time.
    virtual int32_t GetStageTime(int32_t clockTime) const = 0;
    virtual bool IsPaused() const = 0;
    // 0 once the start-up frames are done.
    virtual int32_t GetFrameState() const = 0;
    virtual OSWindowRecord* GetStageControlWindow() const = 0;
};
