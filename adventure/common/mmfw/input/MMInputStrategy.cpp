/*
 * Turns window messages into mouse and key events and feeds them to the stage in step with its
 * clock. The base class translates messages and reads the platform; the lockstep class checks that
 * the stage can take input, hands over the event and then queues a stage run up to its time. When
 * no message comes, Idle repeats the last known mouse state so that runs keep being queued.
 * lastMouse_ and mouseInside_ carry that state from one call to the next.
 */
#include "mmfw/input/MMInputStrategy.h"

#include "foundation/al/ALTime.h"
#include "mmfw/input/MMKeyTable.h"
#include "mmfw/stage/MMStageInterface.h"
#include "mmfw/task/MMTaskManager.h"
#include "platform/OSKeyboard.h"
#include "platform/OSMessageQueue.h"
#include "platform/OSWindow.h"
#include "platform/OSWindowMessages.h"

int32_t MMInputStrategy::GetMessageClockTime() const { return ALConvertSystemTime(OSGetMessageTime()); }

int32_t MMInputStrategy::GetClockTime() const { return ALGetTime(); }

bool MMInputStrategy::IsKeyDown(uint32_t virtualKey) const { return OSGetKeyState(virtualKey) < 0; }

bool MMInputStrategy::RemoveCharOfKey(OSWindowHandle window, uint32_t virtualKey, int64_t keyParam)
{
    return OSRemoveCharOfKey(window, virtualKey, keyParam);
}

// Asks the parent which child lies under the pointer, so a sibling window covering the control
// makes this false. The position is converted twice: to the parent's coordinates for that question
// and to the control's for the result. On failure the caller's point is left unchanged.
bool MMInputStrategy::GetPointerInStageControl(UUPointBase& point) const
{
    OSWindowHandle control = stage_ != nullptr ? stage_->GetStageControlWindow() : nullptr;
    if (control == nullptr)
        return false;
    OSWindowHandle parent = OSGetParent(control);
    if (parent == nullptr)
        return false;
    OSPoint position = OSGetCursorPos();
    OSPoint inParent = position;
    if (!OSScreenToClient(parent, &inParent))
        return false;
    if (OSChildWindowFromPoint(parent, inParent) != control || !OSIsWindowEnabled(control))
        return false;
    if (!OSScreenToClient(control, &position))
        return false;
    point = UUPointBase(position.x, position.y);
    return true;
}

// Held buttons and modifiers come from wparam, the went-down and went-up edges from the message. A
// left double-click with shift held gives 0x01 + 0x02 + 0x80 + 0x20 = 0xA3.
uint32_t MMInputStrategy::GetMouseFlags(uint32_t message, uint64_t wparam)
{
    uint32_t flags = 0;
    if ((wparam & (OS_MK_LBUTTON | OS_MK_RBUTTON | OS_MK_MBUTTON)) != 0)
        flags |= kMMMouseButtonDown;
    switch (message) {
    case OSM_LBUTTONDOWN:
    case OSM_RBUTTONDOWN:
    case OSM_MBUTTONDOWN: flags |= kMMMouseWentDown; break;
    // The double-click message arrives in place of the second button-down message, so it has to
    // set the went-down flag as well or that press would be lost.
    case OSM_LBUTTONDBLCLK:
    case OSM_RBUTTONDBLCLK:
    case OSM_MBUTTONDBLCLK: flags |= kMMMouseWentDown | kMMMouseDoubleClick; break;
    case OSM_LBUTTONUP:
    case OSM_RBUTTONUP:
    case OSM_MBUTTONUP: flags |= kMMMouseWentUp; break;
    default: break;
    }
    if ((wparam & OS_MK_RBUTTON) != 0)
        flags |= kMMMouseRightButton;
    if ((wparam & OS_MK_SHIFT) != 0)
        flags |= kMMMouseShift;
    if ((wparam & OS_MK_CONTROL) != 0)
        flags |= kMMMouseControl;
    return flags;
}

MMMouseEvent MMInputStrategy::MakeMouseEvent(uint32_t message, uint64_t wparam, int64_t lparam)
{
    MMMouseEvent event;
    event.time = GetMessageClockTime();
    event.x = OSPointParamX(lparam);
    event.y = OSPointParamY(lparam);
    event.flags = GetMouseFlags(message, wparam);
    return event;
}

MMKeyEvent MMInputStrategy::MakeCharEvent(uint32_t, uint64_t wparam, int64_t)
{
    MMKeyEvent event;
    event.time = GetMessageClockTime();
    // Code 0 is what tells a character event from a key of the key table.
    event.code = 0;
    event.character = static_cast<uint8_t>(wparam & 0xFF);
    event.secondByte = static_cast<uint8_t>((wparam >> 8) & 0xFF);
    return event;
}

bool MMInputStrategy::TranslateKey(OSWindowHandle window, uint32_t, uint64_t wparam, int64_t lparam,
                                   MMKeyEvent& event)
{
    const uint32_t key = static_cast<uint32_t>(wparam & 0xFF);
    const MMKeyTableRow* row = MMFindKeyRow(key, IsKeyDown(OS_VK_SHIFT), IsKeyDown(OS_VK_CONTROL));
    // Without a row the event is left untouched and the message goes back to the caller as not
    // handled.
    if (row == nullptr)
        return false;
    event.time = GetMessageClockTime();
    event.code = row->code;
    event.character = 0;
    event.secondByte = 0;
    // Only the character this key produced goes, never one of a later key.
    if ((row->modifiers & kMMKeyDropChar) != 0)
        RemoveCharOfKey(window, key, lparam);
    return true;
}

// The message handlers and Idle make this check before they push, which is why the Push methods
// and Queue use the stage without a null test.
bool MMLockstepInputStrategy::CanPush() const
{
    MMStage* stage = GetStage();
    return stage != nullptr && !stage->IsPaused() && stage->GetFrameState() == 0;
}

int32_t MMLockstepInputStrategy::GetEventStageTime(int32_t clockTime) const
{
    MMStage* stage = GetStage();
    const int32_t stageTime = stage->GetStageTime(clockTime);
    MMTaskManager* manager = stage->GetTaskManager();
    // An event can carry a time the task manager has already passed. If it converts to 480 while
    // the manager stands at 500, the run is queued for 500.
    if (manager != nullptr && ALTimeBefore(stageTime, manager->GetTime()))
        return manager->GetTime();
    return stageTime;
}

void MMLockstepInputStrategy::Queue(int32_t clockTime)
{
    GetStage()->QueueTime(GetEventStageTime(clockTime), ShouldRunStage());
}

void MMLockstepInputStrategy::PushMouseEvent(const MMMouseEvent& event)
{
    // Stored for Idle, which repeats this event until another one replaces it or the pointer
    // leaves.
    lastMouse_ = event;
    mouseInside_ = true;
    GetStage()->HandleMouseEvent(event);
    Queue(event.time);
}

void MMLockstepInputStrategy::PushMouseOutside(int32_t time)
{
    mouseInside_ = false;
    GetStage()->HandleMouseLeave(time);
    Queue(time);
}

void MMLockstepInputStrategy::PushKeyEvent(const MMKeyEvent& event)
{
    GetStage()->HandleKey(event);
    Queue(event.time);
}

void MMLockstepInputStrategy::PushHotKey(int32_t commandId, int32_t time)
{
    GetStage()->HandleHotKey(commandId, time);
    Queue(time);
}

void MMLockstepInputStrategy::PushUserMessage(uint64_t wparam, int64_t lparam, int32_t time)
{
    GetStage()->HandleUserMessage(wparam, lparam, time);
    Queue(time);
}

bool MMLockstepInputStrategy::HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == OSM_KEYDOWN) {
        MMKeyEvent event;
        // Translation comes before CanPush, so the character of a drop-char key is removed even
        // when the stage takes no input. The key event is then discarded, not kept for later, and
        // the message still counts as handled.
        if (!TranslateKey(window, message, wparam, lparam, event))
            return false;
        if (CanPush())
            PushKeyEvent(event);
        return true;
    }
    if (message == OSM_CHAR || message == OSM_IME_CHAR) {
        if (CanPush())
            PushKeyEvent(MakeCharEvent(message, wparam, lparam));
        return true;
    }
    if (message >= OSM_MOUSEFIRST && message <= OSM_MOUSELAST) {
        if (CanPush())
            PushMouseEvent(MakeMouseEvent(message, wparam, lparam));
        return true;
    }
    return false;
}

void MMLockstepInputStrategy::OnMouseLeave(int32_t time)
{
    if (CanPush())
        PushMouseOutside(time);
}

void MMLockstepInputStrategy::HandleHotKey(int32_t commandId, int32_t time)
{
    if (CanPush())
        PushHotKey(commandId, time);
}

void MMLockstepInputStrategy::HandleUserMessage(uint64_t wparam, int64_t lparam, int32_t time)
{
    if (CanPush())
        PushUserMessage(wparam, lparam, time);
}

void MMLockstepInputStrategy::Idle()
{
    MMStage* stage = GetStage();
    // A run that is still queued holds back the next repeat, so idle calls do not pile up runs.
    if (stage == nullptr || stage->HasQueuedTime() || !CanPush())
        return;
    const int32_t now = GetClockTime();
    if (mouseInside_) {
        MMMouseEvent repeat = lastMouse_;
        repeat.time = now;
        // Dropping the edges keeps one click from being delivered again: 0x83 & 0x79 leaves 0x01,
        // a button held down.
        repeat.flags &= kMMMouseStateBits;
        PushMouseEvent(repeat);
    } else {
        PushMouseOutside(now);
    }
}

void MMLockstepInputStrategy::SyncMousePosition()
{
    UUPointBase point;
    if (!GetPointerInStageControl(point))
        return;
    // No event is pushed here; the fresh record has no flags, and Idle gives it a time when it
    // first repeats it.
    lastMouse_ = MMMouseEvent();
    lastMouse_.x = point.x;
    lastMouse_.y = point.y;
    mouseInside_ = true;
}
