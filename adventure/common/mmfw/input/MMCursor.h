#pragma once
// Cursors, the stage's cursor table and the cursor control that decides
// which cursor is shown: the one asked for, or the wait cursor while the
// stage is busy.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUMap.h"
#include "foundation/uu/UUOwned.h"

class MMCursorControl;
class MMStage;
struct OSCursor;

// Ids of the cursors every stage has.
enum : int32_t {
    kMMCursorArrow = 0,
    kMMCursorIBeam = 1,
    kMMCursorWait = 2,
    kMMCursorNone = 3,
};

// Rule: a cursor outlives the mouse interpreters that show it (each keeps a
// pointer to its cursor and hands it to the cursor control whenever the
// pointer comes over it). Interpreters count themselves on their cursor;
// deleting a cursor that is still counted is refused loudly (ALBreakRule).
class MMCursor : public ALObject {
public:
    // A null system cursor shows nothing.
    MMCursor(MMCursorControl* control, OSCursor* systemCursor) : control_(control), systemCursor_(systemCursor) {}
    virtual ~MMCursor();
    MMCursor(const MMCursor&) = delete;
    MMCursor& operator=(const MMCursor&) = delete;

    // Run before deletion: the control forgets this cursor.
    virtual void Detach();
    virtual void Show() {}
    virtual void Hide() {}

    MMCursorControl* GetControl() const { return control_; }
    OSCursor* GetSystemCursor() const { return systemCursor_; }

    // Kept by the interpreters that show this cursor.
    void AddInterpreter() { ++interpreters_; }
    void RemoveInterpreter() { --interpreters_; }
    int32_t GetInterpreterCount() const { return interpreters_; }

private:
    MMCursorControl* control_;
    OSCursor* systemCursor_;
    int32_t interpreters_ = 0;
};

class MMCursorControl : public ALObject {
public:
    explicit MMCursorControl(MMStage* stage) : stage_(stage) {}
    MMCursorControl(const MMCursorControl&) = delete;
    MMCursorControl& operator=(const MMCursorControl&) = delete;

    // Asks for a cursor; it shows at once unless the stage is busy.
    void SetCursor(MMCursor* cursor);
    // Shows the cursor asked for, or the stage's wait cursor while busy.
    void Update();
    void BeginBusy();
    void EndBusy();
    // Shows a cursor (null: none) and hands its system cursor to the stage
    // control.
    void Show(MMCursor* cursor);

    // Called by a cursor that goes away.
    void Forget(MMCursor* cursor);

    MMCursor* GetRequestedCursor() const { return requested_; }
    MMCursor* GetShownCursor() const { return shown_; }
    int32_t GetBusyCount() const { return busyCount_; }

private:
    MMStage* stage_;
    int32_t busyCount_ = 0;
    MMCursor* requested_ = nullptr;
    MMCursor* shown_ = nullptr;
};

// A cursor that owns its system cursor and frees it when it goes.
class MMOwnedSystemCursor : public MMCursor {
public:
    using MMCursor::MMCursor;
    ~MMOwnedSystemCursor() override;
};

// Cursors by id; the map owns them.
class MMCursorMap {
public:
    MMCursorMap() = default;
    ~MMCursorMap() { Clear(); }
    MMCursorMap(const MMCursorMap&) = delete;
    MMCursorMap& operator=(const MMCursorMap&) = delete;

    // Keeps the cursor under the id; when the id is taken the map keeps the
    // cursor it has and the new one is deleted. False in that case.
    bool Add(int32_t id, UUOwned<MMCursor> cursor);
    MMCursor* Find(int32_t id) const;
    // Deletes every cursor.
    void Clear();
    int32_t GetCount() const { return cursors_.GetCount(); }

    // Adds the cursors every stage starts with: 0 the arrow, 1 the I-beam,
    // 2 the wait cursor, 3 a cursor that shows nothing.
    void AddSystemCursors(MMCursorControl* control);

private:
    mutable UUMap<int32_t, MMCursor*> cursors_;
};
