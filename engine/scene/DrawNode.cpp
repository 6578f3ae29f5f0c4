#include "engine/scene/DrawNode.h"

#include "engine/render/Renderer.h"

#include <cmath>

namespace engine {

namespace {

// Points on each half disc of a round cap; enough for a smooth end at rope widths.
constexpr int kCapSegments = 8;

// Appends the half circle of `radius` around `centre` that starts at direction `start` and turns
// counter-clockwise by half a turn (both ends included).
void appendHalfDisc(std::vector<Vec2>& points, Vec2 centre, Vec2 start, float radius) {
    const float startAngle = std::atan2(start.y, start.x);
    for (int i = 0; i <= kCapSegments; ++i) {
        const float angle = startAngle + kPi * static_cast<float>(i) / kCapSegments;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
}

} // namespace

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4B color, SegmentCap cap) {
    if (radius <= 0) return;
    const Vec2 along = to - from;
    const float length = along.length();
    if (length == 0 && cap == SegmentCap::Butt) return;
    const Vec2 direction = length > 0 ? along / length : Vec2(1, 0);
    const Vec2 normal(-direction.y, direction.x); // left of the direction of travel

    std::vector<Vec2> points;
    if (cap == SegmentCap::Round) {
        // A capsule is convex: the half disc around `to` from its right side to its left, then the one
        // around `from` back again.
        appendHalfDisc(points, to, -normal, radius);
        appendHalfDisc(points, from, normal, radius);
    } else {
        const Vec2 side = normal * radius;
        points = {from - side, to - side, to + side, from + side};
    }
    addShape(std::move(points), color);
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4B color) {
    addShape({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawPolygon(std::span<const Vec2> points, Color4B fill, float borderWidth, Color4B border) {
    if (points.size() < 3) return;
    addShape(std::vector<Vec2>(points.begin(), points.end()), fill);
    if (borderWidth <= 0) return;
    for (std::size_t i = 0; i < points.size(); ++i)
        drawSegment(points[i], points[(i + 1) % points.size()], borderWidth / 2, border);
}

void DrawNode::clear() {
    shapes_.clear();
}

void DrawNode::addShape(std::vector<Vec2> points, Color4B color) {
    shapes_.push_back({std::move(points), color});
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const unsigned opacity = getOpacity();
    for (const Shape& shape : shapes_) {
        Color4B color = shape.color;
        color.a = static_cast<std::uint8_t>(color.a * opacity / 255);
        if (color.a > 0) renderer.fillPolygon(shape.points, nodeToWorld, color);
    }
}

} // namespace engine
