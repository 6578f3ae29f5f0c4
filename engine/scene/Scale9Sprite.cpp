/*
 * Draws a picture as a three by three grid whose corners keep their size while the bands between
 * them stretch to the content size. The factories all end in setSpriteFrame, which stores the
 * frame and insets and resets the content size to the frame's original size, so a custom size must
 * be set afterwards. Nothing of the grid is stored: each draw splits both axes afresh and emits up
 * to nine quads.
 */
#include "engine/scene/Scale9Sprite.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// One axis of the grid: the three source lengths (picture pixels) and the three drawn lengths
// (node points), first band at the picture's left (or top) edge.
struct Bands {
    std::array<float, 3> source{};
    std::array<float, 3> drawn{};
};

// `length`: the picture's length on this axis; `capStart`/`capLength`: the centre band within it;
// `target`: the content size on this axis.
Bands splitAxis(float length, float capStart, float capLength, float target) {
    // Decided per axis, and the given start is dropped too: insets with a width but no height
    // still cut the rows into thirds.
    if (capLength <= 0) { // no usable insets: the middle third stretches
        capStart = length / 3;
        capLength = length / 3;
    }
    // The start is clamped first, so length - capStart cannot be negative and the second clamp
    // gets a valid range.
    capStart = std::clamp(capStart, 0.0f, length);
    capLength = std::clamp(capLength, 0.0f, length - capStart);
    Bands bands;
    bands.source = {capStart, capLength, length - capStart - capLength};
    const float ends = bands.source[0] + bands.source[2];
    // A target smaller than both ends squeezes them in proportion and leaves no centre. With
    // source 10, 10, 10, a target of 100 draws 10, 80, 10; a target of 10 gives shrink 0.5 and
    // draws 5, 0, 5.
    const float shrink = ends > target && ends > 0 ? target / ends : 1.0f;
    bands.drawn[0] = bands.source[0] * shrink;
    bands.drawn[2] = bands.source[2] * shrink;
    bands.drawn[1] = std::max(0.0f, target - bands.drawn[0] - bands.drawn[2]);
    return bands;
}

} // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, Rect capInsets) {
    return createWithSpriteFrame(Director::getInstance().getSpriteFrameCache().getSpriteFrameByName(name),
                                 capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, Rect capInsets) {
    RefPtr<Scale9Sprite> sprite = make<Scale9Sprite>();
    sprite->setSpriteFrame(frame, capInsets);
    return sprite;
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& texturePath, Rect capInsets) {
    return createWithTexture(Director::getInstance().getTextureCache().addImage(texturePath), capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithTexture(Texture* texture, Rect capInsets) {
    RefPtr<SpriteFrame> frame;
    // A null texture leaves the frame null, which gives a sprite of zero size that draws nothing.
    if (texture) frame = SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize()));
    return createWithSpriteFrame(frame.get(), capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, Rect capInsets) {
    frame_ = frame;
    capInsets_ = capInsets;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Scale9Sprite::setCapInsets(Rect capInsets) {
    capInsets_ = capInsets;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!frame_ || !frame_->getTexture() || getOpacity() == 0) return; // a hidden holder costs nothing
    const Rect picture = frame_->getRect();
    const Size size = getContentSize();
    const Bands columns = splitAxis(picture.size.width, capInsets_.minX(), capInsets_.size.width, size.width);
    const Bands rows = splitAxis(picture.size.height, capInsets_.minY(), capInsets_.size.height, size.height);

    TexturedQuad quad;
    quad.texture = frame_->getTexture();
    quad.tint = Color4B(getColor(), getOpacity());
    // Source rows advance downwards from minY while destination rows descend from the top edge, so
    // the insets' y counts from the picture's top.
    float sourceY = picture.minY();
    float top = size.height; // rows run down from the top edge; node space is y up
    for (int row = 0; row < 3; ++row) {
        float sourceX = picture.minX();
        float left = 0;
        for (int column = 0; column < 3; ++column) {
            quad.source = Rect(sourceX, sourceY, columns.source[column], rows.source[row]);
            quad.destination = Rect(left, top - rows.drawn[row], columns.drawn[column], rows.drawn[row]);
            // Empty bands, such as a squeezed-out centre, are skipped, but the offsets below still
            // advance.
            const bool visible = quad.source.size.width > 0 && quad.source.size.height > 0 &&
                                 quad.destination.size.width > 0 && quad.destination.size.height > 0;
            if (visible) renderer.drawQuad(quad, nodeToWorld);
            sourceX += columns.source[column];
            left += columns.drawn[column];
        }
        sourceY += rows.source[row];
        top -= rows.drawn[row];
    }
}

} // namespace engine
