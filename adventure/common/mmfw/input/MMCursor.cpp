/*
 * Decides which single cursor a stage shows and keeps the table that owns the cursors. SetCursor
 * records a request, BeginBusy and EndBusy count nested busy spans, and Update turns both into a
 * call of Show, which swaps the cursors and passes the system cursor to the stage. A cursor must
 * be detached while it is still alive, because the control holds plain pointers to it.
 */
#include "mmfw/input/MMCursor.h"

#include "foundation/al/ALRule.h"
#include "mmfw/stage/MMStageInterface.h"
#include "platform/OSCursor.h"
#include "platform/OSCursorSet.h"

MMCursor::~MMCursor()
{
    ALCheckRule(interpreters_ == 0, "a cursor is deleted before an interpreter that shows it");
}

void MMCursor::Detach()
{
    if (control_ != nullptr)
        control_->Forget(this);
}

void MMCursorControl::SetCursor(MMCursor* cursor)
{
    if (cursor == requested_)
        return;
    requested_ = cursor;
    // While busy the request is only recorded; the Update in the last EndBusy shows it.
    if (busyCount_ <= 0)
        Update();
}

void MMCursorControl::Update()
{
    if (busyCount_ <= 0)
        Show(requested_);
    else
        Show(stage_ != nullptr ? stage_->GetCursor(kMMCursorWait) : nullptr);
}

void MMCursorControl::BeginBusy()
{
    // Only the step from 0 to 1 changes the cursor, so nested spans need one EndBusy for each
    // BeginBusy.
    if (++busyCount_ == 1)
        Update();
}

void MMCursorControl::EndBusy()
{
    if (--busyCount_ == 0)
        Update();
}

void MMCursorControl::Show(MMCursor* cursor)
{
    if (cursor != shown_) {
        if (shown_ != nullptr)
            shown_->Hide();
        if (cursor != nullptr)
            cursor->Show();
        shown_ = cursor;
    }
    if (stage_ == nullptr || !stage_->HasStageControl())
        return;
    // With nothing shown the control must not keep the handle of a cursor
    // that has gone: it falls back to the system arrow.
    stage_->SetControlCursor(shown_ != nullptr ? shown_->GetSystemCursor() : OSGetArrowCursor());
}

void MMCursorControl::Forget(MMCursor* cursor)
{
    if (cursor == nullptr)
        return;
    // Show(nullptr) calls Hide on the shown cursor, so the cursor must still exist here.
    if (cursor == shown_)
        Show(nullptr);
    if (cursor == requested_)
        requested_ = nullptr;
}

bool MMCursorMap::Add(int32_t id, UUOwned<MMCursor> cursor)
{
    if (!cursor)
        return false;
    auto inserted = cursors_.Emplace(id, cursor.Get());
    if (!inserted.second)
        return false; // the owner deletes the new cursor
    // Ownership passes only after the insert succeeded, so exactly one side deletes the cursor.
    cursor.Release();
    return true;
}

MMCursor* MMCursorMap::Find(int32_t id) const
{
    auto it = cursors_.Find(id);
    return it != cursors_.End() ? it->second : nullptr;
}

void MMCursorMap::Clear()
{
    // Each entry leaves the map before its cursor is destroyed, so a Find made meanwhile cannot
    // return a dying cursor.
    while (!cursors_.IsEmpty()) {
        auto it = cursors_.Begin();
        MMCursor* cursor = it->second;
        cursors_.Erase(it);
        UUOwned<MMCursor>::DestroyObject(cursor);
    }
}

MMOwnedSystemCursor::~MMOwnedSystemCursor() { OSDestroyCursor(GetSystemCursor()); }

void MMCursorMap::AddSystemCursors(MMCursorControl* control)
{
    Add(kMMCursorArrow, UUOwned<MMCursor>(ALMake<MMCursor>(control, OSCreateSystemCursor(OSSystemCursor::Arrow))));
    Add(kMMCursorIBeam,
        UUOwned<MMCursor>(ALMake<MMOwnedSystemCursor>(control, OSCreateSystemCursor(OSSystemCursor::IBeam))));
    Add(kMMCursorWait,
        UUOwned<MMCursor>(ALMake<MMOwnedSystemCursor>(control, OSCreateSystemCursor(OSSystemCursor::Wait))));
    // A shown cursor with a null system cursor hands that null to the stage; the arrow fallback in
    // Show applies only when no cursor is shown.
    Add(kMMCursorNone, UUOwned<MMCursor>(ALMake<MMCursor>(control, nullptr)));
}
