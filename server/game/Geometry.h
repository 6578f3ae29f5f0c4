#pragma once
// The referee's own geometry, in design points (1280 x 768, origin bottom left): where each seat's hook
// rests, which objects really lie on a shot line and where the hook meets them, how long an honest hook
// takes, and which objects lie in a TNT's reach. It never uses a distance a client measured. Pure
// functions on any thread.

#include "common/game/MatchRules.h"

#include <optional>

namespace server {

using Point = FieldPoint;

// An object's box: centred on its map position, the size of its picture.
struct Box {
    Point centre;
    double width = 0.0;
    double height = 0.0;
};

inline constexpr const Point (&kRestPoints)[2] = kSeatHookRests; // seat 0, seat 1
inline constexpr double kShotHalfWidth = 28.5; // half the hook's width: the laser is as wide as the hook
inline constexpr double kHookLength = 50.0;    // how far the claw reaches beyond the hook point
inline constexpr double kShotLength = 1280.0;  // the laser's length from the rest point
// The client sends its laser's angle cut to whole degrees, so its line may lie up to one degree beside
// the line the server draws, plus a little for rounding.
inline constexpr double kAngleSlackDegrees = 1.0;
inline constexpr double kSlackPoints = 2.0;

// The hook on a client moves by fixed steps, one a frame, so its times follow the frame rate.
inline constexpr double kFramesPerSecond = 60.0;
inline constexpr double kFlightPointsPerFrame = 7.0; // the hook's way out
inline constexpr double kPullStrength = 10.0, kStrongPullStrength = 12.0; // reel-in points per frame, empty

// Where a box lies on a shot, in points along the line from the rest point.
struct ShotHit {
    double centre;   // to the foot of the box's centre on the line
    double nearSide; // to the box's side that faces the rest point
    bool squarely;   // within the hook's own strip, without the slack for the client's rounding
};

// Where the shot from `rest` at `angleDegrees` (0 straight down, positive to the left) meets the box;
// nothing when the box does not touch the strip the laser sweeps, slack included.
std::optional<ShotHit> hitAlongShot(Point rest, double angleDegrees, const Box& box);
// How far out the hook point can be, at the soonest, when the claw first touches the box: its near
// side less the claw's length, never below 0.
double firstTouchReach(const ShotHit& hit);

// How far the hook flies along the shot before it leaves the field and turns back empty.
double reachToFieldEdge(Point rest, double angleDegrees);
// Seconds at the client's frame rate for the hook to fly `reach` points out and reel back in, slowed
// by `weight` (points per frame off `pullStrength`, never below 1 point a frame).
double hookTripSeconds(double reach, double weight, double pullStrength);

// One shot's hook as an honest client moves it, and the soonest it can be back.
struct HookTrip {
    double reach = 0.0;                  // points out along the shot where the hook turns back
    double weight = 0.0;                 // of what it reels in
    double pullStrength = kPullStrength; // reel-in points per frame, empty
    std::optional<double> bombAfter;     // seconds from the shot to a bomb that cleared the hook

    // Out and back; after a bomb, the rest of the way back empty. The bomb's own flight, while the
    // hook stands still, is left out: the figure is a lower bound.
    double seconds() const;
};

double distanceBetween(Point a, Point b);
bool inTntReach(Point tnt, Point other);

} // namespace server
