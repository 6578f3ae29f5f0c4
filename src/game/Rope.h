#pragma once
// Rope: the line from the hook's rest point to the hook point, redrawn by the miner every frame the
// hook moves and cleared when it is back. Points are in the rope node's own space (the rope sits at
// the layer's origin, so they are the layer's points).
//
// It keeps just its two end points and fills the band between them when drawn, so moving it every
// frame allocates nothing (a general draw node would rebuild its shape list each time).
// Main thread only.

#include "engine/base/Color.h"
#include "engine/scene/Node.h"

// One thick opaque straight line.
class Rope : public engine::Node {
public:
    // `width`: half the thickness of the line, in points.
    static engine::RefPtr<Rope> create(engine::Color3B colour, int width);

    // Replaces what the rope shows by one line from `from` to `to`.
    void draw(engine::Vec2 from, engine::Vec2 to);
    void clear() { shown_ = false; }
    bool isShown() const { return shown_; }
    engine::Vec2 getFrom() const { return from_; }
    engine::Vec2 getTo() const { return to_; }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

    Rope(engine::Color3B colour, int width) : colour_(colour), width_(width) {}

protected:
    ~Rope() override = default;

private:
    engine::Color3B colour_;
    int width_;
    bool shown_ = false;
    engine::Vec2 from_;
    engine::Vec2 to_;
};
