// The two miner figures (the player's monkey and the competitor's wolf) as skeleton stand-ins:
// 120 by 140 points, feet on the bottom edge, facing left toward the reel their hook hangs from.
// Animations: "idle", "throw" (a bomb), "happy" (a prize), "pull" and "heavy pull" (reeling in).
#include "Artwork.h"
#include "Motifs.h"
#include "Palette.h"
#include "Skeleton.h"

#include <cmath>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The drawing code below uses fixed coordinates inside this box, so changing these sizes would
// change the space around the figures but not scale them.
constexpr int kFigureWidth = 120, kFigureHeight = 140; // points

enum class Species { Monkey, Wolf };
// The mouth also picks the eyes in head(): Strain squeezes them shut, the other values leave them
// open.
enum class Mouth { Calm, Grin, Strain, Shout };

// With its defaults a Pose is a calm figure standing on the ground, its front hand on the handle
// at angle 0. When several arm fields are set, armsUp wins over throwArm, and the hand goes to the
// handle only when neither applies.
struct Pose {
    double bob = 0;         // body raised by this many pixels
    double lean = 0;        // head and torso shifted right (leaning back)
    double crank = 0;       // reel handle angle, radians
    double handOnCrank = 1; // 1: the front hand holds the handle
    double throwArm = -1;   // >= 0: front arm thrown forward by this fraction
    bool armsUp = false;
    bool sweat = false;
    Mouth mouth = Mouth::Calm;
};

struct Coat {
    Rgb fur, furDark, face;
};

// Only Monkey is tested; any other value gets the wolf's colours. The overalls, the head and the
// skeleton's name are chosen in the same two-way manner, so a third species would need a branch in
// each of those places.
Coat coatOf(Species species) {
    return species == Species::Monkey ? Coat{rgb(150, 92, 48), rgb(96, 56, 28), rgb(240, 204, 160)}
                                      : Coat{rgb(150, 156, 166), rgb(90, 96, 108), rgb(226, 228, 232)};
}

// One path serves both steps. The ink comes second so that it lies over the edge of the fill, with
// half its width inside the shape.
void outlineFill(cairo_t* cr, Rgb colour, double width = 2.5) {
    fillKeep(cr, colour);
    strokeWith(cr, kInk, width);
}

void limb(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb colour, double thickness) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokeWith(cr, kInk, thickness + 5);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    strokeWith(cr, colour, thickness);
}

constexpr double kReelX = 22, kReelY = 100;

// Both reel() and miner() take the knob's position from here, so hand and handle meet at any
// angle. As y grows downward, kPi / 2 puts the knob below the hub at (22, 114), and a falling
// angle turns it counterclockwise on screen.
void handlePoint(const Pose& pose, double& x, double& y) {
    x = kReelX + std::cos(pose.crank) * 14;
    y = kReelY + std::sin(pose.crank) * 14;
}

void reel(cairo_t* cr, const Pose& pose) {
    polygon(cr, {kReelX - 16, 138, kReelX - 3, kReelY, kReelX + 3, kReelY, kReelX + 16, 138});
    outlineFill(cr, kWood);
    ellipse(cr, kReelX, kReelY, 15, 15);
    setRadial(cr, kReelX, kReelY, 2, 15, {{0, kWoodLight}, {1, kWoodDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    // Five lines, 4.5 apart, reach 9 above and below the hub. The outermost end exactly on the
    // drum's edge, since 12 and 9 are the sides of a right triangle whose long side is the radius,
    // 15.
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, kReelX - 12, kReelY + i * 4.5);
        cairo_line_to(cr, kReelX + 12, kReelY + i * 4.5);
    }
    strokeWith(cr, rgb(210, 190, 150), 1.6);
    double hx, hy;
    handlePoint(pose, hx, hy);
    limb(cr, kReelX, kReelY, hx, hy, rgb(120, 124, 134), 3);
    ellipse(cr, hx, hy, 4, 4);
    outlineFill(cr, kRed, 1.5);
}

// Everything is placed relative to the skull's centre (cx, cy) and painted from back to front: the
// skull hides the roots of the ears, and the helmet comes last to cover the top of the head.
void head(cairo_t* cr, Species species, const Coat& coat, double cx, double cy, const Pose& pose) {
    if (species == Species::Monkey) {
        for (double dx : {-21.0, 19.0}) {
            ellipse(cr, cx + dx, cy + 2, 8, 9);
            outlineFill(cr, coat.fur);
            ellipse(cr, cx + dx, cy + 2, 4, 5);
            fillWith(cr, coat.face);
        }
        ellipse(cr, cx, cy, 21, 20);
        outlineFill(cr, coat.fur);
        ellipse(cr, cx - 5, cy + 5, 14, 12);
        fillWith(cr, coat.face);
    } else {
        polygon(cr, {cx + 4, cy - 12, cx + 14, cy - 34, cx + 20, cy - 8});
        outlineFill(cr, coat.furDark);
        ellipse(cr, cx, cy, 20, 19);
        outlineFill(cr, coat.fur);
        // Snout toward the left.
        polygon(cr, {cx - 8, cy - 2, cx - 30, cy + 6, cx - 28, cy + 13, cx - 6, cy + 15});
        outlineFill(cr, coat.face);
        ellipse(cr, cx - 29, cy + 7, 3.5, 3);
        fillWith(cr, kInk);
    }
    // Eyes look left.
    const double ex = cx - 10, ey = cy - 3;
    if (pose.mouth == Mouth::Strain) {
        cairo_move_to(cr, ex - 4, ey - 2);
        cairo_line_to(cr, ex + 2, ey + 1);
        cairo_line_to(cr, ex - 4, ey + 3);
        strokeWith(cr, kInk, 2);
    } else {
        ellipse(cr, ex, ey, 3.4, 4.2);
        fillWith(cr, kWhite);
        ellipse(cr, ex - 1, ey, 2, 2.6);
        fillWith(cr, kInk);
    }
    // The wolf's mouth sits 7 further left than the monkey's, so that it lands on the snout.
    const double mx = species == Species::Monkey ? cx - 9 : cx - 16, my = cy + 10;
    switch (pose.mouth) {
    case Mouth::Calm:
        cairo_arc(cr, mx, my - 3, 5, 0.25 * kPi, 0.75 * kPi);
        strokeWith(cr, kInk, 2);
        break;
    case Mouth::Grin:
        // cairo_arc draws a line from any current point to its start, hence the fresh path. Angles
        // 0 to kPi give the lower half of the circle, and closing it adds the flat upper edge.
        cairo_new_path(cr);
        cairo_arc(cr, mx, my - 2, 6, 0, kPi);
        cairo_close_path(cr);
        outlineFill(cr, rgb(160, 40, 40), 1.8);
        break;
    case Mouth::Strain:
        roundRect(cr, mx - 6, my - 2, 12, 5, 2);
        outlineFill(cr, kWhite, 1.6);
        break;
    case Mouth::Shout:
        ellipse(cr, mx, my, 4, 5);
        outlineFill(cr, rgb(140, 30, 30), 1.6);
        break;
    }
    // Miner's helmet with its lamp to the front.
    cairo_new_path(cr);
    // Angles from kPi to 2 * kPi trace the upper half of the circle, from cy - 30 to cy - 10, the
    // same height that the gradient spans.
    cairo_arc(cr, cx + 1, cy - 10, 20, kPi, 2 * kPi);
    cairo_close_path(cr);
    setLinear(cr, 0, cy - 30, 0, cy - 10, {{0, kGoldLight}, {1, kGold}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    roundRect(cr, cx - 23, cy - 13, 48, 6, 3);
    outlineFill(cr, kAmberDark, 2);
    ellipse(cr, cx - 16, cy - 21, 6, 6);
    outlineFill(cr, rgb(255, 250, 200), 2);
    ellipse(cr, cx + 6, cy - 25, 6, 3);
    fillWith(cr, withAlpha(kWhite, 0.6));
}

// The order of painting is the depth: reel, legs and back arm lie behind the torso, while the
// front arm comes after the head so that it passes over both.
void miner(cairo_t* cr, Species species, const Pose& pose) {
    const Coat coat = coatOf(species);
    const Rgb overalls = species == Species::Monkey ? kBlue : rgb(120, 60, 150);
    // The torso takes half the lean and the head all of it, so the figure tilts instead of
    // sliding. At rest the head (64) is left of the torso (66); with a lean of 6 they stand at 70
    // and 69.
    const double cx = 66 + pose.lean * 0.5, hipY = 108 - pose.bob, chestY = 84 - pose.bob;
    const double headX = 64 + pose.lean, headY = 50 - pose.bob;

    reel(cr, pose);
    // Legs and boots.
    for (double dx : {-10.0, 10.0}) {
        // The hips rise by the full bob but the boots by only 0.6 of it, so the legs stretch in a
        // jump: a bob of 12 lifts the boots 7.2. The max keeps a negative bob from pushing them
        // below the ground.
        limb(cr, cx + dx, hipY, 60 + dx * 1.4, 130 - std::max(0.0, pose.bob * 0.6), overalls, 9);
        roundRect(cr, 60 + dx * 1.4 - 9, 128 - std::max(0.0, pose.bob * 0.6), 18, 10, 4);
        outlineFill(cr, kWoodDark, 2);
    }
    // Back arm.
    if (pose.armsUp) {
        limb(cr, cx + 12, chestY - 6, cx + 26, chestY - 40, coat.fur, 7);
    } else {
        limb(cr, cx + 12, chestY - 4, cx + 22, chestY + 18, coat.fur, 7);
    }
    // Torso: shirt under overalls with straps.
    ellipse(cr, cx, chestY + 8, 22, 26);
    outlineFill(cr, kRed);
    roundRect(cr, cx - 18, chestY + 4, 36, 30, 10);
    outlineFill(cr, overalls);
    cairo_move_to(cr, cx - 12, chestY + 6);
    cairo_line_to(cr, cx - 8, chestY - 14);
    cairo_move_to(cr, cx + 12, chestY + 6);
    cairo_line_to(cr, cx + 8, chestY - 14);
    strokeWith(cr, shade(overalls, -0.3), 4);
    ellipse(cr, cx, chestY + 16, 4, 4);
    fillWith(cr, kGoldLight);
    head(cr, species, coat, headX, headY, pose);
    // Front arm: on the crank, thrown forward, or raised.
    double hx, hy;
    if (pose.armsUp) {
        hx = cx - 24;
        hy = chestY - 44;
    } else if (pose.throwArm >= 0) {
        // The hand starts raised near the face and swings forward and down: with cx 66 and chestY
        // 84 it goes from (56, 54) at 0 to (26, 78) at 1.
        hx = cx - 10 - 30 * pose.throwArm;
        hy = chestY - 30 + 24 * pose.throwArm;
    } else {
        // The handle does not follow bob or lean, so the hand stays on it while the shoulder moves
        // and the arm changes length.
        handlePoint(pose, hx, hy);
    }
    limb(cr, cx - 12, chestY - 4, hx, hy, coat.fur, 7);
    ellipse(cr, hx, hy, 5.5, 5.5);
    outlineFill(cr, coat.face, 2);
    if (pose.sweat) {
        cairo_move_to(cr, headX + 18, headY - 16);
        cairo_curve_to(cr, headX + 13, headY - 8, headX + 16, headY - 3, headX + 19, headY - 3);
        cairo_curve_to(cr, headX + 23, headY - 3, headX + 24, headY - 9, headX + 18, headY - 16);
        outlineFill(cr, rgb(140, 210, 250), 1.5);
    }
}

// The drawing function holds its own copies of species and pose, so it does not depend on the loop
// variables below, which are gone after each turn.
void addMinerAnimations(Skeleton& skeleton, Species species) {
    auto frame = [&](const std::string& animation, double seconds, Pose pose) {
        skeleton.frame(animation, seconds,
                       [species, pose](cairo_t* cr, double, double) { miner(cr, species, pose); });
    };
    // The middle height appears twice, so the body sinks by the same steps as it rose and the last
    // frame leads back into the first.
    for (double bob : {0.0, 1.5, 3.0, 1.5}) {
        Pose pose;
        pose.bob = bob;
        pose.crank = kPi * 0.5;
        frame("idle", 0.3, pose);
    }
    // Even the first frame, at 0, counts as throwing, so the hand is off the handle from the
    // start. The crank keeps its idle angle, and the handle does not jump.
    for (double t : {0.0, 0.6, 1.0}) {
        Pose pose;
        pose.throwArm = t;
        pose.mouth = Mouth::Shout;
        pose.crank = kPi * 0.5;
        frame("throw", 0.12, pose);
    }
    // The arms go up only while the body is off the ground; the first frame still has the hand on
    // the handle.
    for (double bob : {0.0, 8.0, 12.0, 6.0}) {
        Pose pose;
        pose.bob = bob;
        pose.armsUp = bob > 0;
        pose.mouth = Mouth::Grin;
        pose.crank = kPi * 0.5;
        frame("happy", 0.15, pose);
    }
    // Each frame turns the handle back a quarter: the knob passes (36, 100), (22, 86), (8, 100)
    // and (22, 114), and the next quarter is the first frame again.
    for (int i = 0; i < 4; ++i) {
        Pose pose;
        pose.crank = -kPi * 0.5 * i;
        pose.bob = (i % 2) * 1.5;
        frame("pull", 0.1, pose);
    }
    // The same four quarters, held longer, with the lean switching between 6 and 9 so that the
    // body tugs at the load.
    for (int i = 0; i < 4; ++i) {
        Pose pose;
        pose.crank = -kPi * 0.5 * i;
        pose.lean = 6 + (i % 2) * 3;
        pose.mouth = Mouth::Strain;
        pose.sweat = true;
        frame("heavy pull", 0.22, pose);
    }
}

} // namespace

void writeMinerSkeletons(const std::filesystem::path& folder) {
    for (Species species : {Species::Monkey, Species::Wolf}) {
        Skeleton skeleton(species == Species::Monkey ? "monkey" : "wolf", kFigureWidth, kFigureHeight);
        addMinerAnimations(skeleton, species);
        skeleton.write(folder);
    }
}

} // namespace gfx
