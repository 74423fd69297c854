#pragma once
// Picture visuals: a picture drawn whole at a position, optionally mirrored,
// hit only where its pixels are at most as transparent as the visual's hit
// threshold, so clicks pass through the clear parts of pictures.
#include <cstdint>

#include "mmfw/input/MMHighlightable.h"
#include "mmfw/resource/MMResourceReference.h"
#include "mmfw/view/MM2DVisual.h"

class MM2DPictureBasedVisual : public MM2DVisual {
public:
    // The hit threshold is the default in force now.
    explicit MM2DPictureBasedVisual(int32_t layer);

    // A picture is set and it has no transparent pixels.
    virtual bool IsOpaque();
    // Stores the reference (counted).
    virtual void ApplyPicture(const MMResourceReference& picture);

    // When it names another picture: invalidate, apply, invalidate.
    void SetPicture(const MMResourceReference& picture);
    const MMResourceReference& GetPicture() const { return picture_; }
    void SetHitThreshold(int32_t threshold) { hitThreshold_ = threshold; }
    int32_t GetHitThreshold() const { return hitThreshold_; }
    // The threshold given to picture visuals made afterwards (0 at start).
    static void SetDefaultHitThreshold(int32_t threshold);
    static int32_t GetDefaultHitThreshold();
    // Mirroring flips drawing and hit tests.
    void SetMirrored(bool horizontal, bool vertical);
    bool IsMirroredHorizontally() const { return mirrorHorizontal_; }
    bool IsMirroredVertically() const { return mirrorVertical_; }

protected:
    bool mirrorHorizontal_ = false;
    bool mirrorVertical_ = false;
    int32_t hitThreshold_;
    MMResourceReference picture_;
};

class MM2DPictureVisual : public MM2DPictureBasedVisual {
public:
    MM2DPictureVisual(UUPointBase position, int32_t layer);
    MM2DPictureVisual(UUPointBase position, const MMResourceReference& picture, int32_t layer);

    // The position and the picture's size; empty without a picture.
    UUBoxBase GetBounds() override;
    UUPointBase GetPosition() override { return position_; }
    void ApplyPosition(UUPointBase position) override { position_ = position; }
    bool ContainsPoint(int32_t x, int32_t y) override;
    void DrawInto(MMSurface& surface) override;

protected:
    UUPointBase position_;
};

class MM2DPictureButtonVisual : public MM2DPictureVisual, public MMHighlightable {
public:
    // Shows the normal picture.
    MM2DPictureButtonVisual(const MMResourceReference& normal, const MMResourceReference& highlighted,
                            UUPointBase position, int32_t layer);

    // Stores the state and shows the highlighted picture for state 1, else
    // the normal one.
    void ApplyHighlight(int32_t state) override;

private:
    MMResourceReference normal_;
    MMResourceReference highlighted_;
};
