#pragma once
// DrawNode: a node that keeps a list of filled shapes in its own space and draws them every frame —
// thick segments (a rope, a line), solid rectangles and convex polygons. clear() empties the list.
//
// Shapes are stored as convex polygons when they are added, so a frame only fills them. The node's
// opacity multiplies each shape's alpha; its colour does not tint them (every shape has its own).
// Concave polygons are not supported: they are filled as a fan from their first point.
//
// Main thread only.

#include "engine/base/Color.h"
#include "engine/scene/Node.h"

#include <span>
#include <vector>

namespace engine {

enum class SegmentCap { Round, Butt };

// A node drawing segments, rectangles and polygons.
class DrawNode : public Node {
public:
    static RefPtr<DrawNode> create() { return make<DrawNode>(); }
    DrawNode() = default;

    // A segment `2 * radius` points thick; round caps add a half disc of `radius` at each end, so a
    // segment whose ends coincide is a disc.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4B color, SegmentCap cap = SegmentCap::Round);
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color, SegmentCap cap = SegmentCap::Round) {
        drawSegment(from, to, radius, color.toColor4B(), cap);
    }
    // The axis-aligned rectangle with corners `origin` and `destination` (any two opposite corners).
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4B color);
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
        drawSolidRect(origin, destination, color.toColor4B());
    }
    // A convex polygon filled with `fill`, outlined by a line `borderWidth` points wide (0 = none).
    void drawPolygon(std::span<const Vec2> points, Color4B fill, float borderWidth, Color4B border);
    void drawPolygon(std::span<const Vec2> points, Color4F fill, float borderWidth, Color4F border) {
        drawPolygon(points, fill.toColor4B(), borderWidth, border.toColor4B());
    }
    void clear();
    // How many shapes the list holds (a border counts one shape per edge).
    std::size_t getShapeCount() const { return shapes_.size(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Shape {
        std::vector<Vec2> points;
        Color4B color;
    };
    void addShape(std::vector<Vec2> points, Color4B color);

    std::vector<Shape> shapes_;
};

} // namespace engine
