#pragma once
// The result of a mouse hit test: the interpreter that takes the mouse, the
// path of views it was found through (innermost first) and the kind of hit.
#include <cstdint>

#include "foundation/uu/UUGeometry.h"

class MMMouseInterpreter;
class MMView;

enum MMHitKind : int32_t {
    kMMHitInterpreter = 0, // an interpreter was found
    kMMHitOpaque = 1,      // something without an interpreter: the search stops
    kMMHitNothing = 2,     // nothing here: search further down
};

class MMMouseContext {
public:
    static constexpr int32_t kMaxViews = 4;

    MMMouseContext() = default;

    // Appends a view to the path; false when four are held already.
    bool AddView(MMView* view)
    {
        if (viewCount_ >= kMaxViews)
            return false;
        views_[viewCount_++] = view;
        return true;
    }
    bool ContainsView(const MMView* view) const
    {
        for (int32_t i = 0; i < viewCount_; ++i)
            if (views_[i] == view)
                return true;
        return false;
    }
    void ClearViews() { viewCount_ = 0; }
    // A stage point in the innermost view's coordinates: each view of the
    // path converts it in turn, the outermost first.
    UUPointBase StageToLocal(UUPointBase point) const;

    void SetInterpreter(MMMouseInterpreter* interpreter)
    {
        interpreter_ = interpreter;
        hitKind_ = kMMHitInterpreter;
        ClearViews();
    }
    void SetOpaque()
    {
        interpreter_ = nullptr;
        hitKind_ = kMMHitOpaque;
        ClearViews();
    }
    void SetTransparent()
    {
        interpreter_ = nullptr;
        hitKind_ = kMMHitNothing;
        ClearViews();
    }

    MMMouseInterpreter* GetInterpreter() const { return interpreter_; }
    MMHitKind GetHitKind() const { return hitKind_; }
    int32_t GetViewCount() const { return viewCount_; }
    MMView* GetView(int32_t index) const
    {
        return index >= 0 && index < viewCount_ && index < kMaxViews ? views_[index] : nullptr;
    }

private:
    MMMouseInterpreter* interpreter_ = nullptr;
    MMView* views_[kMaxViews] = {};
    int32_t viewCount_ = 0;
    MMHitKind hitKind_ = kMMHitNothing;
};
