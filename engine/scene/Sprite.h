#pragma once
// Sprite: a node that shows one picture — a whole texture, a rectangle of one, or a named sprite frame.
//
// The content size is the picture's size at one point per texture pixel; setting another content size
// afterwards stretches the picture over it. A sprite's anchor starts at its centre (0.5, 0.5), so a
// sprite placed at a point is centred on it. Colour tints the picture, opacity fades it, the node's
// horizontal flip mirrors it (children are not mirrored).
//
// A texture file or frame name that cannot be found gives an empty sprite: a real node with no
// picture and a zero content size that draws nothing, so a missing asset never crashes a screen.
//
// Not here: frame animation (actions or the skeleton stand-in change the frame) and batching.
// Main thread only. The sprite keeps its texture and frame alive with counted pointers.

#include "engine/assets/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// A node that draws a texture or a sprite frame.
class Sprite : public Node {
public:
    // An empty sprite.
    static RefPtr<Sprite> create();
    // The picture at `texturePath`, loaded now through the director's texture cache.
    static RefPtr<Sprite> create(const std::string& texturePath);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    // `rectInPixels`: image pixels, origin at the image's top left.
    static RefPtr<Sprite> createWithTexture(Texture* texture, Rect rectInPixels);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // The frame registered under `name` in the director's sprite-frame cache.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    Sprite();

    // Shows the whole texture (nullptr empties the sprite) and takes its size.
    void setTexture(Texture* texture);
    void setTexture(const std::string& texturePath);
    Texture* getTexture() const { return texture_.get(); }
    // Shows this rectangle of the current texture and takes its size.
    void setTextureRect(Rect rectInPixels);
    Rect getTextureRect() const { return rect_; }

    // Shows the frame's texture rectangle at the frame's original size (nullptr empties the sprite).
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // The frame last set, or nullptr when the picture was set by texture.
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_; // texture pixels, origin top left
};

} // namespace engine
