#pragma once
// The referee's own geometry, in design points (1280 x 768, origin bottom left): where each seat's hook
// rests, which objects really lie on a shot line, and which lie in a TNT's reach. It never uses a
// distance a client measured. Pure functions on any thread.

#include <optional>

namespace server {

// A position in design points.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// An object's box: centred on its map position, the size of its picture.
struct Box {
    Point centre;
    double width = 0.0;
    double height = 0.0;
};

inline constexpr Point kRestPoints[2] = {{355.0, 593.0}, {925.0, 593.0}}; // seat 0, seat 1
inline constexpr double kShotHalfWidth = 28.5; // half the hook's width: the laser is as wide as the hook
inline constexpr double kShotLength = 1280.0;  // the laser's length from the rest point
// The client sends its laser's angle cut to whole degrees, so its line may lie up to one degree beside
// the line the server draws, plus a little for rounding.
inline constexpr double kAngleSlackDegrees = 1.0;
inline constexpr double kSlackPoints = 2.0;
inline constexpr double kTntReach = 200.0; // centre to centre, whatever the objects' sizes

// How far along the shot from `rest` at `angleDegrees` (0 straight down, positive to the left) the box
// lies, measured to the foot of its centre on the line; nothing when the box does not touch the strip
// the laser sweeps.
std::optional<double> distanceAlongShot(Point rest, double angleDegrees, const Box& box);

double distanceBetween(Point a, Point b);
bool inTntReach(Point tnt, Point other);

} // namespace server
