#pragma once
// Scale9Sprite: a picture cut into a 3 x 3 grid that stretches to any content size — the corners keep
// their size, the edges stretch along one axis, the centre along both (bubbles, panels, bars).
//
// Cap insets name the stretchable centre as a rectangle in the picture's own pixels (origin at its top
// left). An empty rectangle means the middle third each way. When the content size is smaller than the
// corners, they shrink together so the picture still fits exactly. The anchor starts at the centre, as
// a sprite's does.
//
// Not here: mirroring (the horizontal flip is ignored) and tiling (the centre stretches, never repeats).
// A frame or texture that cannot be found gives an empty node that draws nothing (never null).
// Main thread only; keeps its frame alive with a counted pointer.

#include "engine/assets/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// A nine-slice sprite.
class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& name, Rect capInsets = {});
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, Rect capInsets = {});
    // The picture at `texturePath`, loaded now through the director's texture cache.
    static RefPtr<Scale9Sprite> create(const std::string& texturePath, Rect capInsets = {});
    static RefPtr<Scale9Sprite> createWithTexture(Texture* texture, Rect capInsets = {});

    Scale9Sprite();

    // Takes the frame's original size as content size.
    void setSpriteFrame(SpriteFrame* frame, Rect capInsets = {});
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setCapInsets(Rect capInsets);
    Rect getCapInsets() const { return capInsets_; }
    void setPreferredSize(Size size) { setContentSize(size); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<SpriteFrame> frame_;
    Rect capInsets_; // as given; the grid is worked out at draw time
};

} // namespace engine
