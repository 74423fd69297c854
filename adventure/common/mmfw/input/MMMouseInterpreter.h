#pragma once
// Mouse interpreters turn the mouse events the act routes to them into
// actions, posted as tasks of the next frame, and tell the act through their
// result whether it must keep sending them the following events (capture).
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUGeometry.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "mmfw/task/MMTaskCallback.h"

class MM2DVisual;
class MMAct;
class MMCursor;
class MMHighlightable;
class MMStage;

// An interpreter's cursor must outlive it (see MMCursor).
class MMMouseInterpreter : public ALObject {
public:
    // Without a cursor the stage's cursor 0 is shown over the interpreter.
    MMMouseInterpreter(MMAct* act, MMCursor* cursor);
    virtual ~MMMouseInterpreter();
    MMMouseInterpreter(const MMMouseInterpreter&) = delete;
    MMMouseInterpreter& operator=(const MMMouseInterpreter&) = delete;

    // Run before deletion: releases the act's mouse context.
    virtual void Detach() { ReleaseMouseContext(); }
    // True keeps the following events coming here (capture).
    virtual bool HandleEvent(const MMMouseEvent& event) = 0;
    virtual void OnEnter() {}
    virtual void OnLeave() {}

    // When the act's mouse context holds this interpreter, the act is left
    // without one.
    void ReleaseMouseContext();
    MMAct* GetAct() const { return act_; }
    MMStage* GetStage() const;
    MMCursor* GetCursor() const { return cursor_; }

private:
    MMAct* act_;
    MMCursor* cursor_;
};

class MMStandardMouseInterpreter : public MMMouseInterpreter {
public:
    MMStandardMouseInterpreter(MMAct* act, const MMTaskCallback& action, MMCursor* cursor);

    void SetActionCallback(const MMTaskCallback& action) { action_ = action; }
    const MMTaskCallback& GetActionCallback() const { return action_; }

    // The event passes the filter: a button went down.
    virtual bool Matches(const MMMouseEvent& event) const { return (event.flags & mask_) == value_; }
    // Posts the action to its task group.
    virtual void Fire() { action_.Post(); }

private:
    uint32_t mask_ = kMMMouseWentDown;
    uint32_t value_ = kMMMouseWentDown;
    MMTaskCallback action_;
};

// Fires on a press; never captures.
class MMSingleEventInterpreter : public MMStandardMouseInterpreter {
public:
    using MMStandardMouseInterpreter::MMStandardMouseInterpreter;
    bool HandleEvent(const MMMouseEvent& event) override;
};

// Also posts a callback when the pointer comes over it and when it goes.
class MMTrackActivationInterpreter : public MMSingleEventInterpreter {
public:
    using MMSingleEventInterpreter::MMSingleEventInterpreter;
    void OnEnter() override { enter_.Post(); }
    void OnLeave() override { leave_.Post(); }
    void SetEnterCallback(const MMTaskCallback& callback) { enter_ = callback; }
    void SetLeaveCallback(const MMTaskCallback& callback) { leave_ = callback; }

private:
    MMTaskCallback enter_;
    MMTaskCallback leave_;
};

// Lights its highlightable while the pointer is over it.
class MMHighlightInterpreter : public MMSingleEventInterpreter {
public:
    MMHighlightInterpreter(MMAct* act, const MMTaskCallback& action, MMCursor* cursor,
                           MMHighlightable* highlightable);
    void OnEnter() override;
    void OnLeave() override;

private:
    MMHighlightable* highlightable_;
};

// Press, track, release inside: fires only when the button goes up over it.
class MMModalInterpreter : public MMStandardMouseInterpreter {
public:
    using MMStandardMouseInterpreter::MMStandardMouseInterpreter;

    bool HandleEvent(const MMMouseEvent& event) override;
    void OnLeave() override;
    // True when the event's point is inside.
    virtual bool Track(const MMMouseEvent& event) = 0;
    virtual void EndTracking() = 0;

    bool IsTracking() const { return tracking_; }

private:
    bool tracking_ = false;
};

class MMHighlightModalInterpreter : public MMModalInterpreter {
public:
    MMHighlightModalInterpreter(MMAct* act, const MMTaskCallback& action, MMCursor* cursor,
                                MMHighlightable* highlightable);

    bool Track(const MMMouseEvent& event) override;
    void EndTracking() override;
    // True when the point (in the interpreter's local coordinates) is on it.
    virtual bool HitTest(UUPointBase point) = 0;

    MMHighlightable* GetHighlightable() const { return highlightable_; }

protected:
    void SetHighlightable(MMHighlightable* highlightable) { highlightable_ = highlightable; }

private:
    MMHighlightable* highlightable_;
};

// The interpreter of a 2-D button visual: lit through the visual's
// highlightable part, hit where the visual contains the point.
class MM2DPushButtonInterpreter : public MMHighlightModalInterpreter {
public:
    MM2DPushButtonInterpreter(MMAct* act, MM2DVisual* visual);
    MM2DPushButtonInterpreter(MMAct* act, const MMTaskCallback& action, MM2DVisual* visual, MMCursor* cursor);

    // A hidden visual is never hit, so a hidden button never fires.
    bool HitTest(UUPointBase point) override;

    MM2DVisual* GetVisual() const { return visual_; }

private:
    MM2DVisual* visual_;
};
