#include "game/Rope.h"

engine::RefPtr<Rope> Rope::create(engine::Color3B colour, int width) { return engine::make<Rope>(colour, width); }

void Rope::draw(engine::Vec2 from, engine::Vec2 to) {
    clear();
    drawSegment(from, to, static_cast<float>(width_), engine::Color4B(colour_, 255));
}
