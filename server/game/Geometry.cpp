/*
 * Works out where a shot's line meets a box or leaves the field, and how long the hook is away.
 * Angle 0 points straight down, y grows upwards, and a positive angle leans towards smaller x.
 */
#include "server/game/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace server {

std::optional<double> distanceAlongShot(Point rest, double angleDegrees, const Box& box) {
    const double radians = angleDegrees * std::numbers::pi / 180.0;
    // The laser hangs down from the rest point and turns clockwise by the angle.
    const Point along{-std::sin(radians), -std::cos(radians)};
    const Point across{-along.y, along.x};
    const Point offset{box.centre.x - rest.x, box.centre.y - rest.y};
    // At angle 0 an offset of (30, -200) gives forward 200 and sideways 30.
    const double forward = offset.x * along.x + offset.y * along.y;
    const double sideways = std::abs(offset.x * across.x + offset.y * across.y);
    // Half the box measured across the line and along it (separating-axis extents of the box).
    const double halfAcross = std::abs(across.x) * box.width / 2.0 + std::abs(across.y) * box.height / 2.0;
    const double halfAlong = std::abs(along.x) * box.width / 2.0 + std::abs(along.y) * box.height / 2.0;
    if (forward + halfAlong < 0.0 || forward - halfAlong > kShotLength) return std::nullopt;
    // An error in the angle shifts the line further the longer the shot, so the slack grows with
    // distance.
    const double slack = kSlackPoints + std::abs(forward) * std::sin(kAngleSlackDegrees * std::numbers::pi / 180.0);
    if (sideways > kShotHalfWidth + halfAcross + slack) return std::nullopt;
    return forward;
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

double hookTripSeconds(double reach, double weight, double pullStrength) {
    // The way back gains strength minus weight per frame, at least 1: over a reach of 300 with
    // strength 10, weight 4 takes 50 frames and weight 12 takes 300.
    const double frames = reach / kFlightPointsPerFrame + reach / std::max(pullStrength - weight, 1.0);
    return frames / kFramesPerSecond;
}

double distanceBetween(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool inTntReach(Point tnt, Point other) {
    return distanceBetween(tnt, other) <= kTntReach;
}

} // namespace server
