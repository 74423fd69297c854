/*
 * Decides what mouse events do to a visual: fire its action, switch its highlight or hold the
 * mouse during a press. A modal interpreter starts tracking on a matching press, calls Track while
 * a button is held, and fires on release only if Track still finds the pointer inside. EndTracking
 * then clears up, as it does when the pointer leaves.
 */
#include "mmfw/input/MMMouseInterpreter.h"

#include "mmfw/act/MMAct.h"
#include "mmfw/input/MMCursor.h"
#include "mmfw/input/MMHighlightable.h"
#include "mmfw/view/MM2DVisual.h"

MMMouseInterpreter::MMMouseInterpreter(MMAct* act, MMCursor* cursor) : act_(act), cursor_(cursor)
{
    // The fallback is resolved before counting, so the destructor takes its count off the same
    // cursor.
    if (cursor_ == nullptr && act_ != nullptr && act_->GetStage() != nullptr)
        cursor_ = act_->GetStage()->GetCursor(0);
    if (cursor_ != nullptr)
        cursor_->AddInterpreter();
}

MMMouseInterpreter::~MMMouseInterpreter()
{
    if (cursor_ != nullptr)
        cursor_->RemoveInterpreter();
}

void MMMouseInterpreter::ReleaseMouseContext()
{
    // A context that names another interpreter is left alone.
    if (act_ != nullptr && act_->GetMouseContext().GetInterpreter() == this)
        act_->SetMouseContext(MMMouseContext());
}

MMStage* MMMouseInterpreter::GetStage() const { return act_ != nullptr ? act_->GetStage() : nullptr; }

MMStandardMouseInterpreter::MMStandardMouseInterpreter(MMAct* act, const MMTaskCallback& action, MMCursor* cursor)
    : MMMouseInterpreter(act, cursor), action_(action)
{
}

bool MMSingleEventInterpreter::HandleEvent(const MMMouseEvent& event)
{
    if (Matches(event))
        Fire();
    return false;
}

MMHighlightInterpreter::MMHighlightInterpreter(MMAct* act, const MMTaskCallback& action, MMCursor* cursor,
                                               MMHighlightable* highlightable)
    : MMSingleEventInterpreter(act, action, cursor), highlightable_(highlightable)
{
}

void MMHighlightInterpreter::OnEnter()
{
    if (highlightable_ != nullptr)
        highlightable_->SetHighlight(1);
}

void MMHighlightInterpreter::OnLeave()
{
    if (highlightable_ != nullptr)
        highlightable_->SetHighlight(0);
}

bool MMModalInterpreter::HandleEvent(const MMMouseEvent& event)
{
    if ((event.flags & kMMMouseWentDown) != 0 && Matches(event)) {
        Track(event);
        tracking_ = true;
        return true;
    }
    if (!tracking_)
        return false;
    // Any held button continues the press, so releasing one button while another is down (flags
    // 0x05) does not fire yet.
    if ((event.flags & kMMMouseButtonDown) != 0) {
        Track(event);
        return true;
    }
    // An event with neither a held button nor a release ends the press without firing.
    if ((event.flags & kMMMouseWentUp) != 0 && Track(event))
        Fire();
    EndTracking();
    tracking_ = false;
    return false;
}

void MMModalInterpreter::OnLeave()
{
    // Leaving during a press cancels it: the highlight goes and the action does not fire.
    if (!tracking_)
        return;
    EndTracking();
    tracking_ = false;
}

MMHighlightModalInterpreter::MMHighlightModalInterpreter(MMAct* act, const MMTaskCallback& action,
                                                         MMCursor* cursor, MMHighlightable* highlightable)
    : MMModalInterpreter(act, action, cursor), highlightable_(highlightable)
{
}

bool MMHighlightModalInterpreter::Track(const MMMouseEvent& event)
{
    const UUPointBase point(event.x, event.y);
    const bool inside = HitTest(point);
    // The look follows the pointer, so dragging off the visual clears the highlight and dragging
    // back restores it.
    if (highlightable_ != nullptr)
        highlightable_->SetHighlight(inside ? 1 : 0);
    return HitTest(point);
}

void MMHighlightModalInterpreter::EndTracking()
{
    if (highlightable_ != nullptr)
        highlightable_->SetHighlight(0);
}

MM2DPushButtonInterpreter::MM2DPushButtonInterpreter(MMAct* act, MM2DVisual* visual)
    : MM2DPushButtonInterpreter(act, MMTaskCallback(), visual, nullptr)
{
}

// The cast gives null for a visual that is not highlightable; the button then works without a
// highlight.
MM2DPushButtonInterpreter::MM2DPushButtonInterpreter(MMAct* act, const MMTaskCallback& action, MM2DVisual* visual,
                                                     MMCursor* cursor)
    : MMHighlightModalInterpreter(act, action, cursor, dynamic_cast<MMHighlightable*>(visual)), visual_(visual)
{
}

bool MM2DPushButtonInterpreter::HitTest(UUPointBase point)
{
    // A visual that is not visible is never hit, so hiding it during a press keeps the release
    // from firing.
    return visual_ != nullptr && visual_->GetVisibility() == kMMVisible && visual_->ContainsPoint(point.x, point.y);
}
