#pragma once
// Rope: the line from the hook's rest point to the hook point, redrawn by the miner every frame the
// hook moves and cleared when it is back. Points are in the rope node's parent space (the rope sits
// at the layer's origin). Main thread only.

#include "engine/base/Color.h"
#include "engine/scene/DrawNode.h"

// One thick opaque segment.
class Rope : public engine::DrawNode {
public:
    // `width`: the segment's radius in points (the drawn line is twice as thick).
    static engine::RefPtr<Rope> create(engine::Color3B colour, int width);

    using engine::DrawNode::draw;
    // Replaces what the rope shows by one segment from `from` to `to`.
    void draw(engine::Vec2 from, engine::Vec2 to);

    Rope(engine::Color3B colour, int width) : colour_(colour), width_(width) {}

protected:
    ~Rope() override = default;

private:
    engine::Color3B colour_;
    int width_;
};
