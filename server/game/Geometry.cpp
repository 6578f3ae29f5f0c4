#include "server/game/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace server {

std::optional<ShotHit> hitAlongShot(Point rest, double angleDegrees, const Box& box) {
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    // The laser hangs down from the rest point and turns clockwise by the angle.
    const Point along{-std::sin(radians), -std::cos(radians)};
    const Point across{-along.y, along.x};
    const Point offset{box.centre.x - rest.x, box.centre.y - rest.y};
    const double forward = offset.x * along.x + offset.y * along.y;
    const double sideways = std::abs(offset.x * across.x + offset.y * across.y);
    // Half the box measured across the line and along it (separating-axis extents of the box).
    const double halfAcross = std::abs(across.x) * box.width / 2.0 + std::abs(across.y) * box.height / 2.0;
    const double halfAlong = std::abs(along.x) * box.width / 2.0 + std::abs(along.y) * box.height / 2.0;
    if (forward + halfAlong < 0.0 || forward - halfAlong > kShotLength) return std::nullopt;
    const double strip = kShotHalfWidth + halfAcross + kSlackPoints;
    const double angleSlack = std::abs(forward) * std::sin(kAngleSlackDegrees * std::numbers::pi / 180.0);
    if (sideways > strip + angleSlack) return std::nullopt;
    return ShotHit{forward, forward - halfAlong, sideways <= strip};
}

// The claw's box overlaps the object's box only once their extents along the line overlap.
double firstTouchReach(const ShotHit& hit) {
    return std::max(hit.nearSide - kHookLength, 0.0);
}

double reachToFieldEdge(Point rest, double angleDegrees) {
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    const double dx = -std::sin(radians), dy = -std::cos(radians);
    // The lower bound avoids dividing by zero at 90 degrees. From (300, 400) at 60 degrees the
    // bottom is 800 away and the left side about 346, so 346 is returned.
    double reach = rest.y / std::max(-dy, 1e-6);
    if (dx > 0) reach = std::min(reach, (kFieldWidth - rest.x) / dx);
    if (dx < 0) reach = std::min(reach, rest.x / -dx);
    return reach;
}

namespace {
double reelPointsPerFrame(double weight, double pullStrength) {
    return std::max(pullStrength - weight, 1.0);
}
} // namespace

double hookTripSeconds(double reach, double weight, double pullStrength) {
    const double frames = reach / kFlightPointsPerFrame + reach / reelPointsPerFrame(weight, pullStrength);
    return frames / kFramesPerSecond;
}

// A bomb can only meet a hook on its way back, so one thrown sooner counts from the turn.
double HookTrip::seconds() const {
    if (!bombAfter) return hookTripSeconds(reach, weight, pullStrength);
    const double outSeconds = reach / kFlightPointsPerFrame / kFramesPerSecond;
    const double bombAt = std::max(*bombAfter, outSeconds);
    const double reeled = (bombAt - outSeconds) * kFramesPerSecond * reelPointsPerFrame(weight, pullStrength);
    const double left = std::max(reach - reeled, 0.0);
    return bombAt + left / reelPointsPerFrame(0.0, pullStrength) / kFramesPerSecond;
}

double distanceBetween(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool inTntReach(Point tnt, Point other) {
    return distanceBetween(tnt, other) <= kTntReach;
}

} // namespace server
