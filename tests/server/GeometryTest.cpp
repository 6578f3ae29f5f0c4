// The referee's shot line: which boxes it touches, and how far along it they lie.

#include "server/game/Geometry.h"

#include <gtest/gtest.h>

namespace {

using server::Box;
using server::hitAlongShot;

struct LineCase {
    const char* name;
    double angle;
    Box box;
    bool touches;
};

constexpr server::Point kRest{355.0, 593.0};

TEST(GeometryTest, TheShotLineTouchesWhatTheLaserSweeps) {
    // A box is its centre, width and height, and y shrinks along the shot. In the side cases the
    // 20 is half the width, and the gap allowed grows with the distance, there 593 - 100 = 493.
    // The box at 30 degrees lies 500 along its line: 500 * sin 30 = 250 to the left and 500 * cos
    // 30 = 433 ahead.
    const LineCase cases[] = {
        {"straight below", 0, {{355, 100}, 40, 40}, true},
        {"just clear of the strip's side", 0, {{355 + 28.5 + 20 + 2.1 + 493 * 0.01746, 100}, 40, 40}, false},
        {"inside the side slack", 0, {{355 + 28.5 + 20 + 1.0, 100}, 40, 40}, true},
        {"behind the rest point", 0, {{355, 700}, 40, 40}, false},
        {"beyond the laser's end", 0, {{355, 593 - 1330}, 40, 40}, false},
        {"positive angles turn left", 30, {{355 - 250, 593 - 433}, 20, 20}, true},
        {"negative angles turn right", -30, {{355 - 250, 593 - 433}, 20, 20}, false},
        {"a wide box reaches the line from afar", 0, {{355 + 100, 300}, 150, 20}, true},
    };
    for (const LineCase& c : cases) EXPECT_EQ(hitAlongShot(kRest, c.angle, c.box).has_value(), c.touches) << c.name;
}

TEST(GeometryTest, DistanceIsMeasuredAlongTheLineAndReachIsInclusive) {
    // The distance is 593 - 293 = 300; the centre's 5 to the side must not count, or it would be
    // about 300.04.
    const auto along = hitAlongShot(kRest, 0, {{360, 293}, 10, 10});
    ASSERT_TRUE(along);
    EXPECT_DOUBLE_EQ(along->centre, 300.0);
    EXPECT_TRUE(server::inTntReach({0, 0}, {120, 160}));     // exactly 200
    EXPECT_FALSE(server::inTntReach({0, 0}, {120.3, 160.3})); // 200.5
}

} // namespace
