/*
 * Remembers two end points and fills a four-cornered band between them when the scene is drawn.
 */
#include "game/Rope.h"

#include "engine/render/Renderer.h"

#include <array>

engine::RefPtr<Rope> Rope::create(engine::Color3B colour, int width) {
    return engine::make<Rope>(colour, width);
}

void Rope::draw(engine::Vec2 from, engine::Vec2 to) {
    from_ = from;
    to_ = to;
    shown_ = true;
}

void Rope::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    const engine::Vec2 along = to_ - from_;
    const float length = along.length();
    // A zero length must stop here, as it is the divisor below.
    if (!shown_ || length == 0 || width_ <= 0) return;
    // A vector across the rope, width_ long: along (30, 40) with width 2 gives (-1.6, 1.2), a band
    // 4 points thick.
    const engine::Vec2 side = engine::Vec2(-along.y, along.x) * (static_cast<float>(width_) / length);
    const std::array<engine::Vec2, 4> band{from_ - side, to_ - side, to_ + side, from_ + side};
    const auto alpha = static_cast<std::uint8_t>(getOpacity());
    renderer.fillPolygon(band, nodeToWorld, engine::Color4B(colour_, alpha));
}
