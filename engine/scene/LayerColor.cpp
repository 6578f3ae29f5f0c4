/*
 * Keeps the fill in the node's own colour and opacity, so a later setColor or setOpacity changes
 * what the next draw fills.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

LayerColor::LayerColor(Color4B color) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
}

LayerColor::LayerColor(Color4B color, Size size) : LayerColor(color) {
    setContentSize(size);
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    renderer.fillRect(Rect(Vec2(), getContentSize()), nodeToWorld, Color4B(getColor(), getOpacity()));
}

} // namespace engine
