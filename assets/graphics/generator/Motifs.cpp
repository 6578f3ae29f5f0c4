/*
 * Draws the small shared motifs as layers of filled and stroked Cairo paths, back to front. Most
 * of them open a Unit, which maps a 100-unit box onto the requested centre and size until the
 * function returns, so their coordinates are plain box units. The sparkle and the gem open none
 * and work in whatever coordinates are current, which lets other motifs place them inside their
 * own box. Motifs nest freely, because each Unit saves and restores the context around its own
 * mapping.
 */
#include "Motifs.h"

#include "Palette.h"

#include <cmath>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every motif is drawn in a box of 100 units centred on the origin.
class Unit {
public:
    // Translate must come before scale, so that the centre is taken in the caller's units and not
    // in scaled ones. The size must not be zero: Cairo rejects a scale of zero and puts the
    // context into an error state.
    Unit(cairo_t* cr, double cx, double cy, double size) : cr_(cr) {
        cairo_save(cr_);
        cairo_translate(cr_, cx, cy);
        cairo_scale(cr_, size / 100.0, size / 100.0);
    }
    // Pairs with the save in the constructor. Copying is disabled because a second object would
    // restore once too often.
    ~Unit() { cairo_restore(cr_); }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

private:
    cairo_t* cr_;
};

} // namespace

void drawCoin(cairo_t* cr, double cx, double cy, double size) {
    Unit unit(cr, cx, cy, size);
    // The same disc 3 units lower, in dark gold; the face covers all but a crescent at the bottom,
    // which reads as the coin's thickness.
    ellipse(cr, 0, 3, 46, 46);
    fillWith(cr, kGoldDark);
    ellipse(cr, 0, 0, 46, 46);
    setRadialFocus(cr, -14, -16, 0, 0, 50, {{0, kGoldLight}, {0.6, kGold}, {1, kAmberDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 4);
    ellipse(cr, 0, 0, 33, 33);
    strokeWith(cr, withAlpha(kGoldDark, 0.8), 4);
    // The dark sign lies 2 units right of and below the light one, which makes it look embossed.
    drawText(cr, "$", 44, 1, 2, kGoldDark, kClear, 0);
    drawText(cr, "$", 44, -1, 0, kGoldLight, kClear, 0);
    ellipse(cr, -18, -22, 10, 6);
    fillWith(cr, withAlpha(kWhite, 0.7));
}

void drawCoinPile(cairo_t* cr, double cx, double cy, double size, int coins) {
    Unit unit(cr, cx, cy, size);
    // A stack of edge-on coins with a few lying flat in front.
    for (int i = 0; i < coins; ++i) {
        // Coins go from the bottom up, 9 units apart, so each covers the back of the one below:
        // five coins sit at y 30, 21, 12, 3 and -6. Eight still fit the box; a ninth would pass
        // its top edge at -50. With zero coins just the two flat ones are drawn.
        const double y = 30 - i * 9;
        ellipse(cr, -8, y, 30, 10);
        setLinear(cr, -38, 0, 22, 0, {{0, kAmberDark}, {0.4, kGoldLight}, {1, kGoldDark}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 2.5);
    }
    // These sizes are in the pile's units: in a pile 120 pixels wide, 40 gives a coin 48 pixels
    // wide.
    drawCoin(cr, 24, 24, 40);
    drawCoin(cr, -30, 34, 30);
}

void drawBomb(cairo_t* cr, double cx, double cy, double size, bool spark) {
    Unit unit(cr, cx, cy, size);
    ellipse(cr, -4, 8, 38, 38);
    setRadialFocus(cr, -18, -8, -4, 8, 44,
                   {{0, rgb(120, 120, 132)}, {0.45, rgb(46, 44, 54)}, {1, rgb(14, 12, 18)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 4);
    // Neck and fuse.
    roundRect(cr, 6, -36, 20, 16, 3);
    fillKeep(cr, rgb(84, 82, 92));
    strokeWith(cr, kInk, 3);
    cairo_move_to(cr, 16, -36);
    cairo_curve_to(cr, 18, -48, 30, -44, 32, -52);
    strokeWith(cr, rgb(196, 160, 104), 5);
    ellipse(cr, -18, -6, 10, 7);
    fillWith(cr, withAlpha(kWhite, 0.55));
    if (spark) {
        // Centred on the fuse's end at (32, -52). With a radius of 15 the spark can rise to about
        // -68, above the unit box, so a caller that wants it needs spare room at the top.
        star(cr, 33, -53, 15, 6, 8, 0.2);
        fillWith(cr, kAmber);
        star(cr, 33, -53, 8, 3.5, 8, 0);
        fillWith(cr, kGoldLight);
    }
}

void drawClover(cairo_t* cr, double cx, double cy, double size) {
    Unit unit(cr, cx, cy, size);
    // The stem goes first, so that the leaves cover its upper end.
    cairo_move_to(cr, 2, 10);
    cairo_curve_to(cr, 6, 24, 14, 34, 24, 44);
    strokeWith(cr, kGreenDark, 7);
    for (int leaf = 0; leaf < 4; ++leaf) {
        cairo_save(cr);
        // Turns the upward-pointing leaf to 45, 135, 225 and 315 degrees. The save and restore
        // inside the loop keep the angles from adding up.
        cairo_rotate(cr, leaf * kPi / 2 + kPi / 4);
        // A heart-shaped leaf pointing outward.
        cairo_move_to(cr, 0, 0);
        // Left lobe out to (-12, -40) and into the notch at (0, -30), then the same curves
        // mirrored for the right lobe.
        cairo_curve_to(cr, -26, -6, -30, -36, -12, -40);
        cairo_curve_to(cr, -4, -42, 0, -34, 0, -30);
        cairo_curve_to(cr, 0, -34, 4, -42, 12, -40);
        cairo_curve_to(cr, 30, -36, 26, -6, 0, 0);
        cairo_close_path(cr);
        setLinear(cr, 0, 0, 0, -40, {{0, kGreenDark}, {1, rgb(150, 222, 84)}});
        cairo_fill_preserve(cr);
        strokeWith(cr, rgb(24, 70, 22), 3);
        cairo_move_to(cr, 0, -4);
        cairo_line_to(cr, 0, -26);
        strokeWith(cr, withAlpha(rgb(210, 250, 170), 0.7), 2.5);
        cairo_restore(cr);
    }
}

namespace {

// A stoppered bottle: round body, neck, cork; the liquid fills the lower part.
void bottle(cairo_t* cr, Rgb liquid, Rgb glassTint) {
    // Coordinates are box units, so a caller must have a Unit open.
    cairo_new_path(cr);
    cairo_move_to(cr, -9, -30);
    cairo_line_to(cr, -9, -14);
    cairo_curve_to(cr, -36, -6, -38, 44, 0, 44);
    cairo_curve_to(cr, 38, 44, 36, -6, 9, -14);
    cairo_line_to(cr, 9, -30);
    cairo_close_path(cr);
    // The outline serves three times, as glass, clip and ink line, and filling uses up the current
    // path. The copy is owned here and must be destroyed after its last use.
    cairo_path_t* shape = cairo_copy_path(cr);
    fillWith(cr, withAlpha(glassTint, 0.5));
    cairo_save(cr);
    cairo_append_path(cr, shape);
    cairo_clip(cr);
    // Wider and deeper than the body on purpose: the clip gives the liquid its shape, and its
    // level is the y of 2.
    cairo_rectangle(cr, -40, 2, 80, 44);
    setLinear(cr, -30, 0, 30, 0,
              {{0, shade(liquid, -0.35)}, {0.35, shade(liquid, 0.25)}, {1, shade(liquid, -0.45)}});
    cairo_fill(cr);
    ellipse(cr, 0, 2, 30, 4);
    fillWith(cr, shade(liquid, 0.4));
    // Drops the clip before the outline is stroked; otherwise the outer half of the line would be
    // cut off.
    cairo_restore(cr);
    cairo_append_path(cr, shape);
    strokeWith(cr, kInk, 4);
    cairo_path_destroy(shape);
    roundRect(cr, -12, -44, 24, 16, 4);
    setLinear(cr, -12, 0, 12, 0, {{0, kWoodDark}, {0.5, kWoodLight}, {1, kWoodDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 3);
    cairo_move_to(cr, -20, 0);
    cairo_curve_to(cr, -24, 14, -18, 28, -10, 34);
    strokeWith(cr, withAlpha(kWhite, 0.6), 4);
}

} // namespace

void drawStrengthDrink(cairo_t* cr, double cx, double cy, double size) {
    Unit unit(cr, cx, cy, size);
    bottle(cr, kRed, rgb(255, 210, 200));
    // Label with a lightning bolt.
    roundRect(cr, -15, 10, 30, 24, 5);
    fillKeep(cr, kCream);
    strokeWith(cr, kInk, 2.5);
    polygon(cr, {3, 12, -8, 24, 0, 24, -4, 33, 8, 20, 0, 20});
    fillWith(cr, kAmber);
}

void drawSolutionFlask(cairo_t* cr, double cx, double cy, double size) {
    Unit unit(cr, cx, cy, size);
    bottle(cr, kPurple, rgb(220, 210, 255));
    drawSparkle(cr, -8, 22, 18, kGoldLight);
    drawSparkle(cr, 12, 30, 11, kGoldLight);
    drawSparkle(cr, 24, -26, 16, kGold);
}

void drawMedal(cairo_t* cr, double cx, double cy, double size, Rgb metal, int rank) {
    Unit unit(cr, cx, cy, size);
    polygon(cr, {-26, -50, -6, -50, 8, -10, -10, -10});
    fillKeep(cr, kRed);
    strokeWith(cr, kInk, 3);
    polygon(cr, {26, -50, 6, -50, -8, -10, 10, -10});
    fillKeep(cr, kBlue);
    strokeWith(cr, kInk, 3);
    // The disc starts at y -20 and hides the ribbon ends at -10, so it has to be drawn after them.
    ellipse(cr, 0, 14, 34, 34);
    setRadialFocus(cr, -12, 2, 0, 14, 38, {{0, shade(metal, 0.6)}, {0.6, metal}, {1, shade(metal, -0.45)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 4);
    ellipse(cr, 0, 14, 25, 25);
    strokeWith(cr, shade(metal, -0.3), 3);
    drawText(cr, std::to_string(rank), 34, 0, 15, shade(metal, -0.55), kClear, 0);
}

void drawCrown(cairo_t* cr, double cx, double cy, double size) {
    Unit unit(cr, cx, cy, size);
    polygon(cr, {-46, 26, -50, -22, -26, 2, 0, -36, 26, 2, 50, -22, 46, 26});
    setLinear(cr, 0, -36, 0, 26, {{0, kGoldLight}, {0.6, kGold}, {1, kGoldDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 4);
    roundRect(cr, -48, 22, 96, 16, 4);
    setLinear(cr, 0, 22, 0, 38, {{0, kGold}, {1, kAmberDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 4);
    // The same three points as in the crown's polygon; change both together or the balls leave the
    // tips.
    const double tips[][2] = {{-50, -22}, {0, -36}, {50, -22}};
    for (const auto& tip : tips) {
        ellipse(cr, tip[0], tip[1] - 4, 7, 7);
        fillKeep(cr, kGoldLight);
        strokeWith(cr, kInk, 3);
    }
    drawGem(cr, 0, 6, 18, 16, kRed);
    drawGem(cr, -28, 12, 12, 11, kBlue);
    drawGem(cr, 28, 12, 12, 11, kGreen);
}

void drawSparkle(cairo_t* cr, double cx, double cy, double size, Rgb colour) {
    // A four-pointed star with a thin waist: size 18 gives arms of 9, a waist of 2 and a white
    // core of radius 2.25.
    star(cr, cx, cy, size / 2, size / 9, 4, 0);
    fillWith(cr, colour);
    ellipse(cr, cx, cy, size / 8, size / 8);
    fillWith(cr, kWhite);
}

void drawGem(cairo_t* cr, double cx, double cy, double w, double h, Rgb colour) {
    // The crown takes a third of the height and the pavilion two thirds: a gem 18 high has 6 above
    // the girdle and 12 below.
    const double top = cy - h / 2, girdle = cy - h / 6, bottom = cy + h / 2;
    const double l = cx - w / 2, r = cx + w / 2;
    // Crown (table and two bezel facets), then the pavilion in three facets.
    polygon(cr, {l + w * 0.22, top, r - w * 0.22, top, r, girdle, l, girdle});
    fillWith(cr, shade(colour, 0.35));
    polygon(cr, {l + w * 0.22, top, cx, girdle, l, girdle});
    fillWith(cr, shade(colour, 0.55));
    polygon(cr, {l, girdle, cx - w * 0.18, girdle, cx, bottom});
    fillWith(cr, shade(colour, -0.15));
    polygon(cr, {cx - w * 0.18, girdle, cx + w * 0.18, girdle, cx, bottom});
    fillWith(cr, colour);
    polygon(cr, {cx + w * 0.18, girdle, r, girdle, cx, bottom});
    fillWith(cr, shade(colour, -0.4));
    // The silhouette is inked last, to cover the outer edges of the facets. The line is a
    // fourteenth of the width but at least 1, a floor that takes hold below a width of 14.
    polygon(cr, {l + w * 0.22, top, r - w * 0.22, top, r, girdle, cx, bottom, l, girdle});
    strokeWith(cr, kInk, std::max(1.0, w / 14));
}

} // namespace gfx
