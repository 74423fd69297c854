#pragma once
// An act stand-in for views and a stage stand-in for enclosures.
#include <vector>

#include "mmfw/surface/MMDrawingSurface.h"
#include "mmfw/view/MMEnclosure.h"
#include "mmfw/view/MMView.h"

class RecordingViewServices : public MMViewServices {
public:
    MMAct* GetAct() override { return nullptr; }
    void AddView(MMView* view) override { added.push_back(view); }
    void RemoveView(MMView* view) override { removed.push_back(view); }
    void SortViews() override { ++sorts; }
    void OnViewVisibilityChanged(MMView* view) override { visibilityChanges.push_back(view); }
    void InvalidateRect(const UUBoxBase& box) override { invalid.push_back(box); }
    void ReleaseMouseContext(MMView* view) override { released.push_back(view); }

    std::vector<MMView*> added;
    std::vector<MMView*> removed;
    std::vector<MMView*> visibilityChanges;
    std::vector<MMView*> released;
    std::vector<UUBoxBase> invalid;
    int32_t sorts = 0;
};

class SurfaceStage : public MMDrawingSurfaceSource {
public:
    MMDrawingSurface* GetDrawingSurface() const override { return surface; }
    MMDrawingSurface* surface = nullptr;
};
