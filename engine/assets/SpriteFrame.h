#pragma once
// SpriteFrame: one named picture inside a texture — the texture, the rectangle it occupies in image
// pixels (origin at the image's top left, y down) and the size the picture stands for.
//
// Frames are never rotated or trimmed, so the original size is normally the rectangle's size; a sprite
// shows a frame at one point per pixel. Not here: reading frame lists (the sprite-frame cache does).
// Main thread only (it keeps its texture with a counted pointer).

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

// A texture and the pixel rectangle of one picture in it.
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(const RefPtr<Texture>& texture, Rect rectInPixels);
    static RefPtr<SpriteFrame> create(const RefPtr<Texture>& texture, Rect rectInPixels, Size originalSize);

    SpriteFrame(const RefPtr<Texture>& texture, Rect rectInPixels, Size originalSize);

    Texture* getTexture() const { return texture_.get(); }
    Rect getRect() const { return rect_; }
    Size getOriginalSize() const { return originalSize_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    Size originalSize_;
};

} // namespace engine
