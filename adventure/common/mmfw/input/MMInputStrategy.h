#pragma once
// Input strategies turn the stage control's mouse and key messages into the
// stage's input events, hand them to the stage at once and queue a run of
// the stage up to their time, so that input and frames advance in lockstep.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "platform/OSMessage.h"

class MMStage;

class MMInputStrategy : public ALObject {
public:
    explicit MMInputStrategy(MMStage* stage) : stage_(stage) {}
    virtual ~MMInputStrategy() = default;
    MMInputStrategy(const MMInputStrategy&) = delete;
    MMInputStrategy& operator=(const MMInputStrategy&) = delete;

    // Takes the pointer position once the first frame is painted.
    virtual void SyncMousePosition() {}
    // The stage loop found no message.
    virtual void Idle() = 0;
    virtual void OnMouseLeave(int32_t time) = 0;
    // True when the message was handled.
    virtual bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) = 0;
    virtual void HandleHotKey(int32_t commandId, int32_t time) = 0;
    virtual void HandleUserMessage(uint64_t wparam, int64_t lparam, int32_t time) = 0;
    virtual MMMouseEvent MakeMouseEvent(uint32_t message, uint64_t wparam, int64_t lparam);
    virtual uint32_t GetMouseFlags(uint32_t message, uint64_t wparam);
    virtual MMKeyEvent MakeCharEvent(uint32_t message, uint64_t wparam, int64_t lparam);
    // A key down of the key table; false for a key it has no row for.
    virtual bool TranslateKey(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam,
                              MMKeyEvent& event);

    MMStage* GetStage() const { return stage_; }

protected:
    // What the strategy reads of the platform; tests replace them.
    // The clock time of the message being handled.
    virtual int32_t GetMessageClockTime() const;
    virtual int32_t GetClockTime() const;
    virtual bool IsKeyDown(uint32_t virtualKey) const;
    // Drops the character that the key down produced, when it is pending.
    virtual bool RemoveCharOfKey(OSWindowHandle window, uint32_t virtualKey, int64_t keyParam);
    // The pointer in the stage control's coordinates; false when the pointer
    // is not over the control.
    virtual bool GetPointerInStageControl(UUPointBase& point) const;

private:
    MMStage* stage_;
};

class MMPushInputStrategy : public MMInputStrategy {
public:
    using MMInputStrategy::MMInputStrategy;
    // The run flag handed with every queued time.
    virtual bool ShouldRunStage() const = 0;
};

class MMLockstepInputStrategy : public MMPushInputStrategy {
public:
    explicit MMLockstepInputStrategy(MMStage* stage) : MMPushInputStrategy(stage) {}

    bool ShouldRunStage() const override { return true; }
    void SyncMousePosition() override;
    void Idle() override;
    void OnMouseLeave(int32_t time) override;
    bool HandleMessage(OSWindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override;
    void HandleHotKey(int32_t commandId, int32_t time) override;
    void HandleUserMessage(uint64_t wparam, int64_t lparam, int32_t time) override;

    // The later of the stage time of a clock time and the task manager's
    // time, so that a queued run never goes backwards.
    int32_t GetEventStageTime(int32_t clockTime) const;

    bool IsMouseInside() const { return mouseInside_; }
    const MMMouseEvent& GetLastMouseEvent() const { return lastMouse_; }

protected:
    void PushMouseEvent(const MMMouseEvent& event);
    void PushMouseOutside(int32_t time);
    void PushKeyEvent(const MMKeyEvent& event);
    void PushHotKey(int32_t commandId, int32_t time);
    void PushUserMessage(uint64_t wparam, int64_t lparam, int32_t time);

private:
    // Pushing waits while the stage is paused or still in its start-up frames.
    bool CanPush() const;
    void Queue(int32_t clockTime);

    bool mouseInside_ = false;
    MMMouseEvent lastMouse_;
};
