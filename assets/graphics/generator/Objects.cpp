// The things a hook can catch, the two halves of the claw and the bomb in flight. Sizes are in
// pixels = design points and follow the level layouts: small nuggets sit about 60 points apart,
// the claw is as wide as the aiming laser of the map scanner (57).
#include "Artwork.h"
#include "Motifs.h"
#include "Palette.h"

#include <cmath>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four tones of one material from highlight to edge; lump() uses them in this order as gradient
// stops, and the rim also colours pits and cracks.
struct Mineral {
    Rgb light, body, dark, rim;
};

constexpr Mineral kGoldOre{rgb(255, 250, 196), rgb(250, 196, 40), rgb(200, 128, 18), rgb(120, 70, 8)};
constexpr Mineral kRock{rgb(214, 212, 200), rgb(136, 142, 136), rgb(88, 92, 92), rgb(46, 48, 50)};

// A lumpy nugget or rock lit from the top left, with bumps, pits and glints.
void lump(cairo_t* cr, double w, double h, const Mineral& m, int seed, bool glints) {
    // The seed fixes the outline, bumps and pits. They draw from one sequence, so adding or
    // reordering a random call changes everything after it.
    Random random(seed);
    // Leaves a margin for the ink line. A 44 by 38 frame gives centre (22, 20) and radii 19.5 and
    // 16, so before the random lumps the body spans 2.5 to 41.5 across and 4 to 36 down.
    const double cx = w / 2, cy = h / 2 + 1, rx = w / 2 - 2.5, ry = h / 2 - 3;
    blob(cr, cx, cy, rx, ry, 11, 0.2, random);
    // Kept for the clip and the final ink line, since filling uses up the path. It is released
    // after the stroke.
    cairo_path_t* outline = cairo_copy_path(cr);
    setRadialFocus(cr, cx - rx * 0.4, cy - ry * 0.45, cx, cy, std::max(rx, ry) * 1.15,
                   {{0, m.light}, {0.35, m.body}, {0.8, m.dark}, {1, m.rim}});
    cairo_fill(cr);

    cairo_save(cr);
    cairo_append_path(cr, outline);
    // Bumps can sit 0.6 of the radius out on both axes, about 0.85 along the diagonal, and their
    // own size then carries them past the edge. The clip cuts them there.
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        const double bx = cx + random.range(-0.6, 0.6) * rx, by = cy + random.range(-0.6, 0.6) * ry;
        const double br = random.range(0.18, 0.32) * std::min(rx, ry);
        ellipse(cr, bx, by, br, br * 0.85);
        // The middle stop is fully transparent, so the body's shading shows between the bump's lit
        // side and its faint dark border.
        setRadialFocus(
            cr, bx - br * 0.4, by - br * 0.5, bx, by, br,
            {{0, withAlpha(m.light, 0.75)}, {0.7, withAlpha(m.body, 0.0)}, {1, withAlpha(m.dark, 0.12)}});
        cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {
        const double px = cx + random.range(-0.6, 0.6) * rx, py = cy + random.range(-0.5, 0.7) * ry;
        // Pit radii are in pixels and do not grow with the lump, unlike the bumps, which follow
        // its smaller radius.
        const double prx = random.range(1.2, 2.6), pry = random.range(1, 2);
        ellipse(cr, px, py, prx, pry);
        fillWith(cr, withAlpha(m.rim, 0.6));
    }
    cairo_restore(cr);

    // Stroked after the restore, because the clip would remove the outer half of the line. It also
    // covers the clipped edges of bumps and pits.
    cairo_append_path(cr, outline);
    strokeWith(cr, kInk, std::max(2.0, w / 36));
    cairo_path_destroy(outline);
    ellipse(cr, cx - rx * 0.4, cy - ry * 0.5, rx * 0.16, ry * 0.09);
    fillWith(cr, withAlpha(kWhite, 0.85));
    if (glints) {
        // The glint follows the width, about 24 pixels on a 110-pixel nugget, and never falls
        // below 8.
        drawSparkle(cr, cx + rx * 0.45, cy - ry * 0.35, std::max(8.0, w * 0.22), rgb(255, 255, 230));
    }
}

void cracks(cairo_t* cr, double w, double h, int seed) {
    Random random(seed);
    for (int i = 0; i < 2; ++i) {
        double x = w * random.range(0.3, 0.7), y = h * random.range(0.3, 0.5);
        cairo_move_to(cr, x, y);
        // Each crack is three joined segments. Sideways steps go either way but y only grows, so a
        // crack runs downward by 0.18 to 0.42 of the height in all.
        for (int s = 0; s < 3; ++s) {
            x += random.range(-0.12, 0.12) * w;
            y += random.range(0.06, 0.14) * h;
            cairo_line_to(cr, x, y);
        }
        strokeWith(cr, withAlpha(kRock.rim, 0.8), 1.6);
    }
}

void diamond(cairo_t* cr, double w, double h) {
    // In the 42 by 36 frame the gem is 38 by 31 and spans y 3.5 to 34.5, which leaves a narrow
    // margin for its outline.
    drawGem(cr, w / 2, h / 2 + 1, w - 4, h - 5, rgb(70, 190, 245));
    drawSparkle(cr, w * 0.72, h * 0.22, 14, kWhite);
}

void jewelry(cairo_t* cr, double w, double h) {
    // A gold ring seen slightly from above, an emerald in its setting and two pearls.
    const double cx = w / 2, cy = h * 0.64;
    // Both ellipses go into one path, and the even-odd rule turns the inner one into the hole. The
    // inner one sits 2 pixels lower, so at a height of 46 the band is about 8 thick at the top and
    // 4 at the bottom.
    ellipse(cr, cx, cy, w * 0.4, h * 0.3);
    ellipse(cr, cx, cy + 2, w * 0.27, h * 0.17);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setLinear(cr, cx - w * 0.4, 0, cx + w * 0.4, 0,
              {{0, kGoldDark}, {0.3, kGoldLight}, {0.6, kGold}, {1, kAmberDark}});
    cairo_fill_preserve(cr);
    // The fill rule stays set on the context, so it is put back before the shapes that follow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    strokeWith(cr, kInk, 2);
    polygon(cr, {cx - 9, h * 0.42, cx + 9, h * 0.42, cx + 6, h * 0.5, cx - 6, h * 0.5});
    fillKeep(cr, kGold);
    strokeWith(cr, kInk, 1.5);
    // The stone's point ends at 0.46 of the height, inside the setting that begins at 0.42, so it
    // has to be drawn over the setting.
    drawGem(cr, cx, h * 0.27, w * 0.44, h * 0.38, rgb(70, 200, 70));
    for (double side : {-1.0, 1.0}) {
        const double px = cx + side * w * 0.3, py = h * 0.44;
        ellipse(cr, px, py, 4, 4);
        setRadialFocus(cr, px - 1.5, py - 1.5, px, py, 4.5, {{0, kWhite}, {1, rgb(210, 200, 220)}});
        cairo_fill_preserve(cr);
        strokeWith(cr, kInk, 1);
    }
    drawSparkle(cr, cx + w * 0.2, h * 0.12, 12, kWhite);
}

// Sets the paint along the given line and draws nothing; the caller fills its own path afterwards.
void boneFill(cairo_t* cr, double x0, double y0, double x1, double y1) {
    setLinear(cr, x0, y0, x1, y1, {{0, kCream}, {0.5, kBone}, {1, rgb(180, 164, 130)}});
}

void skull(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    // Cranium and jaw as one outline.
    cairo_new_path(cr);
    // Runs clockwise over the top from the lower left to the lower right of the cranium. The path
    // must be empty here, since Cairo joins an arc to an existing current point with a line. The
    // curves then trace the right cheek, the chin and the left cheek, and closing adds a short
    // line back to the arc's start.
    cairo_arc(cr, cx, h * 0.42, w * 0.42, kPi * 0.85, kPi * 2.15);
    cairo_curve_to(cr, cx + w * 0.4, h * 0.7, cx + w * 0.26, h * 0.72, cx + w * 0.24, h * 0.94);
    cairo_line_to(cr, cx - w * 0.24, h * 0.94);
    cairo_curve_to(cr, cx - w * 0.26, h * 0.72, cx - w * 0.4, h * 0.7, cx - w * 0.4, h * 0.56);
    cairo_close_path(cr);
    boneFill(cr, 0, 0, w * 0.3, h);
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    for (double side : {-1.0, 1.0}) {
        ellipse(cr, cx + side * w * 0.18, h * 0.5, w * 0.12, h * 0.13);
        setRadial(cr, cx + side * w * 0.18, h * 0.5, 0, w * 0.12,
                  {{0, rgb(20, 10, 8)}, {1, rgb(70, 50, 40)}});
        cairo_fill(cr);
    }
    polygon(cr, {cx, h * 0.62, cx - 4, h * 0.72, cx + 4, h * 0.72});
    fillWith(cr, rgb(50, 34, 26));
    // Five upright lines, 0.08 of the width apart, gathered into one path and stroked together;
    // with the line across they form the teeth.
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, cx + i * w * 0.08, h * 0.8);
        cairo_line_to(cr, cx + i * w * 0.08, h * 0.93);
    }
    strokeWith(cr, rgb(110, 90, 70), 1.5);
    cairo_move_to(cr, cx - w * 0.22, h * 0.8);
    cairo_line_to(cr, cx + w * 0.22, h * 0.8);
    strokeWith(cr, rgb(110, 90, 70), 1.5);
    ellipse(cr, cx - w * 0.16, h * 0.2, w * 0.12, h * 0.06);
    fillWith(cr, withAlpha(kWhite, 0.7));
}

void bone(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.22);
    const double half = w * 0.36, knob = h * 0.22;
    // Builds the shaft and four knobs as one path. It is called twice because stroking uses the
    // path up.
    auto shape = [&] {
        roundRect(cr, -half, -knob * 0.75, 2 * half, knob * 1.5, knob * 0.7);
        for (double end : {-half, half}) {
            ellipse(cr, end, -knob * 0.85, knob, knob);
            ellipse(cr, end, knob * 0.85, knob, knob);
        }
    };
    // The outline of the union: a wide stroke of every part, then the fill over it.
    shape();
    // The line is 4.5 wide; the fill then hides its inner half and the seams between the parts,
    // leaving about 2.25 of ink around the whole bone.
    strokeWith(cr, kInk, 4.5);
    shape();
    boneFill(cr, 0, -knob * 2, 0, knob * 2);
    cairo_fill(cr);
    cairo_move_to(cr, -half * 0.8, -knob * 0.3);
    cairo_line_to(cr, half * 0.8, -knob * 0.3);
    strokeWith(cr, withAlpha(kWhite, 0.8), 2);
    cairo_restore(cr);
}

void bag(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    const Rgb burlap = rgb(196, 148, 86);
    // Body.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.16, h * 0.3);
    cairo_curve_to(cr, cx - w * 0.52, h * 0.42, cx - w * 0.5, h * 0.96, cx, h * 0.96);
    cairo_curve_to(cr, cx + w * 0.5, h * 0.96, cx + w * 0.52, h * 0.42, cx + w * 0.16, h * 0.3);
    cairo_close_path(cr);
    setRadialFocus(cr, cx - w * 0.15, h * 0.5, cx, h * 0.65, w * 0.55,
                   {{0, shade(burlap, 0.35)}, {0.6, burlap}, {1, shade(burlap, -0.45)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    // Gathered top.
    polygon(cr, {cx - w * 0.16, h * 0.3, cx - w * 0.3, h * 0.06, cx - w * 0.1, h * 0.14, cx, h * 0.03,
                 cx + w * 0.1, h * 0.14, cx + w * 0.3, h * 0.06, cx + w * 0.16, h * 0.3});
    fillKeep(cr, shade(burlap, 0.1));
    strokeWith(cr, kInk, 2);
    // The tie spans 0.26 to 0.34 of the height and hides the joint at 0.3, where the body and the
    // gathered top meet.
    roundRect(cr, cx - w * 0.2, h * 0.26, w * 0.4, h * 0.08, 3);
    fillKeep(cr, rgb(150, 40, 30));
    strokeWith(cr, kInk, 1.8);
    // Patch with a question mark: the content is a surprise.
    drawText(cr, "?", h * 0.42, cx + 1, h * 0.66, kInk, withAlpha(kCream, 0.9), 1.5);
    // Five short stitches stepping down to the right. The start scales with the bag, while the
    // steps of 3 and 7 are fixed pixels.
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, cx - w * 0.34 + i * 3, h * 0.52 + i * 7);
        cairo_rel_line_to(cr, 3, 1);
    }
    strokeWith(cr, withAlpha(kInk, 0.6), 1.2);
}

void tnt(cairo_t* cr, double w, double h) {
    // A wooden crate with iron corners and a red danger label.
    roundRect(cr, 3, 8, w - 6, h - 11, 4);
    setLinear(cr, 0, 8, 0, h, {{0, kWoodLight}, {1, kWood}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    for (int i = 1; i < 3; ++i) {
        // The crate is h - 11 high and begins at y 8, so the two seams lie at its thirds: about
        // 25.7 and 43.3 in a frame 64 high.
        cairo_move_to(cr, 5, 8 + i * (h - 11) / 3.0);
        cairo_line_to(cr, w - 5, 8 + i * (h - 11) / 3.0);
    }
    strokeWith(cr, withAlpha(kWoodDark, 0.8), 1.5);
    roundRect(cr, 7, h * 0.36, w - 14, h * 0.34, 3);
    setLinear(cr, 0, h * 0.36, 0, h * 0.7, {{0, kRed}, {1, kDeepRed}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2);
    drawText(cr, "TNT", h * 0.28, w / 2, h * 0.535, kCream, kInk, 1.2);
    // The plates are 10 pixels square, so offsets of 13 from the right and bottom put them flush
    // with the crate's edges, 3 pixels inside the frame.
    for (double x : {3.0, w - 13}) {
        for (double y : {8.0, h - 13}) {
            roundRect(cr, x, y, 10, 10, 2);
            fillKeep(cr, rgb(90, 90, 96));
            strokeWith(cr, kInk, 1.5);
        }
    }
    // The fuse uses the 8 pixels left free above the crate.
    cairo_move_to(cr, w * 0.6, 9);
    cairo_curve_to(cr, w * 0.62, 2, w * 0.75, 6, w * 0.8, 1);
    strokeWith(cr, rgb(200, 170, 110), 2.5);
}

// The claw hangs from its top centre. The front half carries the shackle and the left jaw; the
// back half (drawn behind the caught object) the right jaw.
void clawJaw(cairo_t* cr, double w, double side, Rgb metal) {
    // side is -1 for the left jaw and 1 for the right; it mirrors each x offset about the centre.
    // The offsets are fixed pixels that suit the 57 by 50 frame, so a new frame size needs new
    // offsets.
    const double cx = w / 2;
    cairo_move_to(cr, cx + side * 4, 20);
    cairo_curve_to(cr, cx + side * 22, 22, cx + side * 28, 36, cx + side * 22, 44);
    cairo_line_to(cr, cx + side * 12, 46);
    cairo_path_t* jaw = cairo_copy_path(cr);
    // Three strokes along one path, from wide to narrow: 10 of ink under 6 of metal leaves a
    // 2-pixel border on each side, and the thin white line is the gleam.
    strokeWith(cr, kInk, 10);
    cairo_append_path(cr, jaw);
    strokeWith(cr, metal, 6);
    cairo_append_path(cr, jaw);
    strokeWith(cr, withAlpha(kWhite, 0.45), 1.8);
    cairo_path_destroy(jaw);
    ellipse(cr, cx + side * 12, 46, 3.2, 2.4);
    fillWith(cr, shade(metal, 0.3));
}

void hookFront(cairo_t* cr, double w, double) {
    const Rgb steel = rgb(150, 156, 166);
    // The jaw goes first, so that the housing drawn below covers its upper end.
    clawJaw(cr, w, -1, steel);
    const double cx = w / 2;
    ellipse(cr, cx, 7, 6, 6);
    // Ink of 5 under brass of 2.5 leaves 1.25 pixels of dark edge on both sides of the ring.
    strokeWith(cr, kInk, 5);
    ellipse(cr, cx, 7, 6, 6);
    strokeWith(cr, rgb(200, 170, 80), 2.5);
    roundRect(cr, cx - 8, 11, 16, 13, 3);
    setLinear(cr, cx - 8, 0, cx + 8, 0,
              {{0, rgb(90, 94, 104)}, {0.45, rgb(210, 214, 222)}, {1, rgb(80, 84, 94)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2);
    ellipse(cr, cx, 18, 2.4, 2.4);
    fillWith(cr, kInk);
}

void hookBack(cairo_t* cr, double w, double) {
    // Darker steel than the front half, so the jaw reads as lying further back. It shares the
    // front's frame size and centre line, which is what makes the two halves line up when
    // overlaid.
    clawJaw(cr, w, 1, rgb(118, 122, 132));
}

} // namespace

// Adds each object to the match sheet under its own name, with its frame size and the function
// that paints it. The fixed seeds keep each lump's shape from run to run; a new seed gives a new
// shape.
void drawMapObjects(Sheets& sheets) {
    SpriteSheet& sheet = sheets.match;
    sheet.draw("gold-1", 110, 98,
               [](cairo_t* cr, double w, double h) { lump(cr, w, h, kGoldOre, 101, true); });
    sheet.draw("gold-2", 72, 64,
               [](cairo_t* cr, double w, double h) { lump(cr, w, h, kGoldOre, 202, true); });
    sheet.draw("gold-3", 44, 38,
               [](cairo_t* cr, double w, double h) { lump(cr, w, h, kGoldOre, 303, false); });
    sheet.draw("stone-2", 92, 78, [](cairo_t* cr, double w, double h) {
        lump(cr, w, h, kRock, 404, false);
        // Cracks go over the finished stone and have their own seed, so they can be changed
        // without altering its outline.
        cracks(cr, w, h, 41);
    });
    sheet.draw("stone-1", 58, 48, [](cairo_t* cr, double w, double h) {
        lump(cr, w, h, kRock, 505, false);
        cracks(cr, w, h, 51);
    });
    sheet.draw("diamond", 42, 36, diamond);
    sheet.draw("jewelry", 50, 46, jewelry);
    sheet.draw("skull", 54, 50, skull);
    sheet.draw("bone", 66, 36, bone);
    sheet.draw("bag", 56, 62, bag);
    sheet.draw("TNT", 62, 64, tnt);
    sheet.draw("hookl", 57, 50, hookFront);
    sheet.draw("hookr", 57, 50, hookBack);
    // The bomb is shrunk to 0.9 and moved left and down to make room for the fuse at the upper
    // right: its size becomes 50.4, and the spark's centre lands near (43, 4).
    sheet.draw("ic-throw-bomb", 56, 56,
               [](cairo_t* cr, double w, double h) { drawBomb(cr, w / 2 - 2, h / 2 + 3, w * 0.9, true); });
}

} // namespace gfx
