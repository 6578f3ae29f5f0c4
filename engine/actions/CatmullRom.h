#pragma once
// Catmull-Rom spline moves: the node's position follows a smooth curve through a list of points.
//
// Each segment between two consecutive points takes the same share of the duration; the curve's
// tangent at a point is half the vector between its neighbours (tension 0.5), the end points using
// themselves as the missing neighbour. The move ends exactly on the last point.
//
// Main thread only.

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

#include <vector>

namespace engine {

// The curve through `points` at progress t in [0, 1] (t outside is clamped); the origin when empty.
Vec2 catmullRomPoint(const std::vector<Vec2>& points, float t);

// Moves through points given in the parent's space, design points.
class CatmullRomTo : public Tween {
public:
    static RefPtr<CatmullRomTo> create(float duration, std::vector<Vec2> points);
    void update(float progress) override;

protected:
    CatmullRomTo(float duration, std::vector<Vec2> points) : Tween(duration), points_(std::move(points)) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    std::vector<Vec2>& points() { return points_; }

private:
    std::vector<Vec2> points_;
};

// Moves through points given as offsets from where the node is when the move starts.
class CatmullRomBy : public CatmullRomTo {
public:
    static RefPtr<CatmullRomBy> create(float duration, std::vector<Vec2> offsets);
    void startWithTarget(Node* target) override;

private:
    CatmullRomBy(float duration, std::vector<Vec2> offsets);
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    std::vector<Vec2> offsets_;
};

} // namespace engine
