/*
 * Paints interface pieces as layers, back to front: a dark base or body first, then gradients and
 * details, then outlines or highlights that must stay on top. Most functions build their shapes
 * from the given position and size, while fillGlyph colours whatever path the caller has just
 * built. The wooden board and the parchment also scatter seeded random detail inside a clip, which
 * they drop before stroking the outline.
 */
#include "Ui.h"

#include "Palette.h"

namespace gfx {

using namespace palette;

// The face is shorter than the tile by the lip, and the dark base is the same shape moved down by
// it. With h = 100 the lip is 7: the face spans y + 1 to y + 92 and the base y + 8 to y + 99,
// leaving 7 pixels of base visible below.
void drawTile(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb colour) {
    cairo_save(cr);
    const double lip = h * 0.07;
    roundRect(cr, x + 1, y + 1 + lip, w - 2, h - 2 - lip, radius);
    fillWith(cr, shade(colour, -0.55));
    roundRect(cr, x + 1, y + 1, w - 2, h - 2 - lip, radius);
    setLinear(cr, 0, y, 0, y + h - lip, {{0, shade(colour, 0.35)}, {0.5, colour}, {1, shade(colour, -0.2)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, shade(colour, -0.6), 2.5);
    // Gloss over the upper half.
    roundRect(cr, x + w * 0.08, y + h * 0.07, w * 0.84, (h - lip) * 0.42, radius * 0.7);
    setLinear(cr, 0, y, 0, y + h * 0.5, {{0, withAlpha(kWhite, 0.55)}, {1, withAlpha(kWhite, 0.05)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawRoundTile(cairo_t* cr, double cx, double cy, double radius, Rgb colour) {
    cairo_save(cr);
    // Half the lip comes off the vertical radius: at radius 50 the lip is 6, so face and base are
    // both 49 by 46, with the base 6 pixels lower.
    const double lip = radius * 0.12;
    ellipse(cr, cx, cy + lip, radius - 1, radius - 1 - lip / 2);
    fillWith(cr, shade(colour, -0.55));
    ellipse(cr, cx, cy, radius - 1, radius - 1 - lip / 2);
    setLinear(cr, 0, cy - radius, 0, cy + radius,
              {{0, shade(colour, 0.35)}, {0.55, colour}, {1, shade(colour, -0.25)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, shade(colour, -0.6), 2.5);
    ellipse(cr, cx, cy - radius * 0.42, radius * 0.68, radius * 0.4);
    setLinear(cr, 0, cy - radius, 0, cy, {{0, withAlpha(kWhite, 0.55)}, {1, withAlpha(kWhite, 0.04)}});
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawWoodBoard(cairo_t* cr, double x, double y, double w, double h, double radius, int seed) {
    cairo_save(cr);
    // One generator supplies the plank tones and the grain in turn, so adding or removing a draw
    // changes everything drawn after it.
    Random random(0x700D0000u + seed);
    roundRect(cr, x, y, w, h, radius);
    fillKeep(cr, kWoodDark);
    // The clip takes over the outline kept by the fill, so the square-cornered planks cannot show
    // outside the rounded board.
    cairo_clip(cr);
    const double rim = 7;
    // A board up to 120 high gets one plank, which also keeps the count from reaching zero below
    // 60. At h = 177 there are two planks, each (177 - 14) / 2 = 81.5 high.
    const int planks = h > 120 ? static_cast<int>(h / 60) : 1;
    const double plankHeight = (h - 2 * rim) / planks;
    for (int i = 0; i < planks; ++i) {
        const double py = y + rim + i * plankHeight;
        const Rgb tone = shade(kWood, random.range(-0.12, 0.1));
        // Leaving one pixel free above and below lets the dark base show as a two-pixel seam
        // between planks.
        cairo_rectangle(cr, x + rim, py + 1, w - 2 * rim, plankHeight - 2);
        setLinear(cr, 0, py, 0, py + plankHeight,
                  {{0, shade(tone, 0.2)}, {0.5, tone}, {1, shade(tone, -0.2)}});
        cairo_fill(cr);
        // Grain: long faint wavy lines.
        for (int g = 0; g < 4; ++g) {
            const double gy = py + random.range(0.15, 0.85) * plankHeight;
            cairo_move_to(cr, x + rim, gy);
            const double bend1 = random.range(-4, 4), bend2 = random.range(-4, 4), end = random.range(-2, 2);
            cairo_curve_to(cr, x + w * 0.3, gy + bend1, x + w * 0.7, gy + bend2, x + w - rim, gy + end);
            strokeWith(cr, withAlpha(kWoodDark, 0.35), 1.2);
        }
        for (double nx : {x + rim + 8, x + w - rim - 8}) {
            ellipse(cr, nx, py + plankHeight / 2, 2.6, 2.6);
            fillWith(cr, rgb(60, 40, 30));
        }
    }
    cairo_restore(cr);
    // Insetting the path by half the line width keeps the three-pixel rim within the board's
    // rectangle.
    roundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, radius);
    strokeWith(cr, kInk, 3);
    roundRect(cr, x + rim - 1, y + rim - 1, w - 2 * rim + 2, h - 2 * rim + 2, radius * 0.6);
    strokeWith(cr, withAlpha(kWoodLight, 0.6), 1.5);
}

void drawParchment(cairo_t* cr, double x, double y, double w, double h, double radius, int seed) {
    cairo_save(cr);
    Random random(0xBA9E0000u + seed);
    roundRect(cr, x, y, w, h, radius);
    // The gradient reaches 0.7 of the longer side. On a square of 100 that is 70, and the corners
    // lie about 70.7 from the centre, so only they get the full edge colour.
    setRadial(cr, x + w / 2, y + h / 2, 0, std::max(w, h) * 0.7,
              {{0, kCream}, {0.7, kParchment}, {1, kParchmentDark}});
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Faint fibres and stains.
    for (int i = 0; i < static_cast<int>(w * h / 900); ++i) {
        const double fx = x + random.unit() * w, fy = y + random.unit() * h;
        const double frx = random.range(2, 9), fry = random.range(1, 4);
        ellipse(cr, fx, fy, frx, fry);
        fillWith(cr, withAlpha(kParchmentDark, random.range(0.08, 0.25)));
    }
    cairo_restore(cr);
    roundRect(cr, x + 1, y + 1, w - 2, h - 2, radius);
    strokeWith(cr, withAlpha(kAmberDark, 0.8), 2);
}

void drawInset(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb colour) {
    cairo_save(cr);
    roundRect(cr, x, y, w, h, radius);
    // Dark at the top and lighter at the bottom, the reverse of the raised tiles, makes the area
    // look hollow.
    setLinear(cr, 0, y, 0, y + h, {{0, shade(colour, -0.45)}, {0.25, colour}, {1, shade(colour, 0.12)}});
    cairo_fill(cr);
    roundRect(cr, x + 1, y + 1, w - 2, h - 2, radius);
    strokeWith(cr, withAlpha(kInk, 0.8), 2);
    cairo_move_to(cr, x + radius, y + h - 1);
    cairo_line_to(cr, x + w - radius, y + h - 1);
    strokeWith(cr, withAlpha(kWhite, 0.25), 1.5);
    cairo_restore(cr);
}

void drawRibbon(cairo_t* cr, double x, double y, double w, double h, double ends, Rgb colour) {
    cairo_save(cr);
    // The tails hang a quarter of the height below the band, so the caller needs that much room
    // beneath h: a ribbon 40 high reaches down to y + 50.
    const double drop = h * 0.25;
    // Back tails, lower and darker.
    polygon(cr, {x, y + drop, x + ends, y + drop, x + ends, y + h + drop, x, y + h + drop, x + ends * 0.35,
                 y + drop + h / 2});
    fillKeep(cr, shade(colour, -0.35));
    strokeWith(cr, kInk, 2.5);
    polygon(cr, {x + w, y + drop, x + w - ends, y + drop, x + w - ends, y + h + drop, x + w, y + h + drop,
                 x + w - ends * 0.35, y + drop + h / 2});
    fillKeep(cr, shade(colour, -0.35));
    strokeWith(cr, kInk, 2.5);
    // Front band.
    cairo_rectangle(cr, x + ends * 0.6, y, w - ends * 1.2, h);
    setLinear(cr, 0, y, 0, y + h, {{0, shade(colour, 0.3)}, {0.5, colour}, {1, shade(colour, -0.25)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    cairo_move_to(cr, x + ends * 0.6 + 4, y + 5);
    cairo_line_to(cr, x + w - ends * 0.6 - 4, y + 5);
    strokeWith(cr, withAlpha(kWhite, 0.35), 2);
    cairo_restore(cr);
}

void fillGlyph(cairo_t* cr, Rgb colour) {
    // The path is copied because it is needed twice, and cairo_save does not preserve it. The copy
    // belongs to this function and must be destroyed at the end.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, 2.5);
    // Appended under the shifted origin, the copy lands 2.5 units lower as the shadow; after the
    // restore the same copy falls on its original place.
    cairo_append_path(cr, path);
    fillWith(cr, withAlpha(kInk, 0.55));
    cairo_restore(cr);
    cairo_append_path(cr, path);
    fillKeep(cr, colour);
    strokeWith(cr, withAlpha(kInk, 0.85), 2);
    cairo_path_destroy(path);
}

} // namespace gfx
