#pragma once
// The small interface through which interpreters switch a visual's
// highlighted look.
#include <cstdint>

class MMHighlightable {
public:
    explicit MMHighlightable(int32_t state = 0) : highlight_(state) {}
    virtual ~MMHighlightable() = default;

    // Base: stores the state.
    virtual void ApplyHighlight(int32_t state) { highlight_ = state; }
    // ApplyHighlight only when the state differs.
    void SetHighlight(int32_t state)
    {
        if (state != highlight_)
            ApplyHighlight(state);
    }
    int32_t GetHighlight() const { return highlight_; }

protected:
    int32_t highlight_;
};
