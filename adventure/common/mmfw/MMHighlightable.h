#pragma once
// The part of a visual through which interpreters switch its highlighted
// look.
#include <cstdint>

class MMHighlightable {
public:
    explicit MMHighlightable(int32_t state = 0) : highlight_(state) {}
    virtual ~MMHighlightable() = default;

    // Applies a new state only when it differs from the current one.
    void SetHighlight(int32_t state)
    {
        if (state != highlight_)
            ApplyHighlight(state);
    }
    int32_t GetHighlight() const { return highlight_; }

protected:
    virtual void ApplyHighlight(int32_t state) { highlight_ = state; }

private:
    int32_t highlight_;
};
