/*
 * Evaluates a smooth curve through a list of points and moves a node along it. catmullRomPoint
 * picks the segment for the progress and segmentPoint blends its ends and tangents. CatmullRomBy
 * reuses this by refilling the inherited points from its offsets at each start.
 */
#include "engine/actions/CatmullRom.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kTension = 0.5f; // tangent = tension * (next - previous)

// Cubic Hermite form of one segment from p1 to p2, with p0 and p3 its outer neighbours.
Vec2 segmentPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u) {
    const Vec2 m1 = (p2 - p0) * kTension;
    const Vec2 m2 = (p3 - p1) * kTension;
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0 only h00 is nonzero, giving p1; at u = 1 only h01 is, giving p2, so segments join
    // without a gap.
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    return p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11;
}

} // namespace

Vec2 catmullRomPoint(const std::vector<Vec2>& points, float t) {
    if (points.empty()) return {};
    const std::size_t last = points.size() - 1;
    t = std::clamp(t, 0.0f, 1.0f);
    if (last == 0 || t == 1.0f) return points[last];
    const float scaled = t * static_cast<float>(last);
    // With five points, t = 0.6 scales to 2.4: segment 2, u about 0.4. The cap keeps segment + 1 a
    // valid index.
    const std::size_t segment = std::min(static_cast<std::size_t>(scaled), last - 1);
    const float u = scaled - static_cast<float>(segment);
    const Vec2 p0 = points[segment == 0 ? 0 : segment - 1];
    const Vec2 p3 = points[std::min(segment + 2, last)];
    return segmentPoint(p0, points[segment], points[segment + 1], p3, u);
}

RefPtr<CatmullRomTo> CatmullRomTo::create(float duration, std::vector<Vec2> points) {
    return make<CatmullRomTo>(duration, std::move(points));
}

void CatmullRomTo::update(float progress) {
    if (points_.empty()) return;
    getTarget()->setPosition(catmullRomPoint(points_, progress));
}

RefPtr<CatmullRomBy> CatmullRomBy::create(float duration, std::vector<Vec2> offsets) {
    return make<CatmullRomBy>(duration, std::move(offsets));
}

// The base takes a copy, which gives points() the same length as offsets_ for startWithTarget to
// overwrite.
CatmullRomBy::CatmullRomBy(float duration, std::vector<Vec2> offsets)
    : CatmullRomTo(duration, offsets), offsets_(std::move(offsets)) {}

void CatmullRomBy::startWithTarget(Node* target) {
    CatmullRomTo::startWithTarget(target);
    const Vec2 origin = target->getPosition();
    std::vector<Vec2>& absolute = points();
    for (std::size_t i = 0; i < offsets_.size(); ++i)
        absolute[i] = origin + offsets_[i];
}

} // namespace engine
