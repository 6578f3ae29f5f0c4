/*
 * Shows one rectangle of a texture, stretched over the node's content size. The factories make an
 * empty sprite and hand it to a setter; the setters taking a path or name look it up in the
 * director's caches and pass the result on. Each setter updates the rectangle and content size
 * together, and draw reads both along with the node's colour, opacity and flip.
 */
#include "engine/scene/Sprite.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

RefPtr<Sprite> Sprite::create() {
    return make<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& texturePath) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texturePath);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, Rect rectInPixels) {
    RefPtr<Sprite> sprite = createWithTexture(texture);
    // Skipped without a texture, so that an empty sprite keeps its zero size instead of taking
    // that of the rectangle.
    if (texture) sprite->setTextureRect(rectInPixels);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(name);
    return sprite;
}

void Sprite::setTexture(Texture* texture) {
    // Drops the old frame, so getSpriteFrame never names a picture that this texture has replaced.
    frame_.reset();
    texture_ = texture;
    rect_ = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    setContentSize(rect_.size);
}

void Sprite::setTexture(const std::string& texturePath) {
    setTexture(Director::getInstance().getTextureCache().addImage(texturePath));
}

void Sprite::setTextureRect(Rect rectInPixels) {
    rect_ = rectInPixels;
    setContentSize(rect_.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    texture_ = frame ? frame->getTexture() : nullptr;
    rect_ = frame ? frame->getRect() : Rect();
    // The size comes from the frame's original size, not from rect_, so the two may differ; draw
    // then scales the rectangle to fit.
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(Director::getInstance().getSpriteFrameCache().getSpriteFrameByName(name));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size size = getContentSize();
    // Nothing is submitted for an empty sprite, a fully transparent one or one without area.
    if (!texture_ || getOpacity() == 0 || rect_.size.width <= 0 || rect_.size.height <= 0 ||
        size.width <= 0 || size.height <= 0)
        return;
    TexturedQuad quad;
    quad.texture = texture_.get();
    quad.source = rect_;
    // In node space; nodeToWorld places it. A 32 x 32 source with a content size of 64 x 32 is
    // drawn at twice its width.
    quad.destination = Rect(Vec2(), size);
    quad.tint = Color4B(getColor(), getOpacity());
    quad.flippedX = isFlippedX();
    renderer.drawQuad(quad, nodeToWorld);
}

} // namespace engine
