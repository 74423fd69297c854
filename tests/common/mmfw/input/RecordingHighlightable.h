#pragma once
// A highlightable that records every state it is asked to apply.
#include <cstdint>
#include <vector>

#include "mmfw/input/MMHighlightable.h"

class RecordingHighlightable : public MMHighlightable {
public:
    std::vector<int32_t> applied;

protected:
    void ApplyHighlight(int32_t state) override
    {
        applied.push_back(state);
        MMHighlightable::ApplyHighlight(state);
    }
};
