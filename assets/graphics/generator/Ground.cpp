/*
 * Paints the sky, the earth and the grassy edge between them, from back to front, in the colours
 * of a GroundStyle. One random generator, seeded from the style, is passed through the three
 * painting steps in turn, so adding, removing or reordering a draw from it shifts the details
 * painted afterwards. Later layers also hide the rough edges of earlier ones, which is another
 * reason to keep their order. A dark shade over the earth finishes the picture.
 */
#include "Ground.h"

#include "Palette.h"

#include <cmath>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;

void sky(cairo_t* cr, double w, const GroundStyle& style, Random& random) {
    // The sky runs 4 past the surface line; the earth is painted over that overlap, so no gap can
    // show between them.
    cairo_rectangle(cr, 0, 0, w, kSurfaceY + 4);
    setLinear(cr, 0, 0, 0, kSurfaceY, {{0, style.skyTop}, {1, style.skyBottom}});
    cairo_fill(cr);
    if (style.night) {
        for (int i = 0; i < 60; ++i) {
            const double x = random.unit() * w, y = random.unit() * kSurfaceY * 0.8;
            ellipse(cr, x, y, 1.2, 1.2);
            fillWith(cr, withAlpha(kWhite, random.range(0.4, 0.95)));
        }
        ellipse(cr, w * 0.84, 44, 22, 22);
        fillWith(cr, rgb(250, 244, 210));
    } else {
        ellipse(cr, w * 0.84, 46, 26, 26);
        setRadial(
            cr, w * 0.84, 46, 0, 60,
            {{0, rgb(255, 250, 210)}, {0.4, rgb(255, 230, 140, 0.9)}, {1, withAlpha(style.skyBottom, 0)}});
        cairo_paint(cr);
        for (int i = 0; i < 5; ++i) {
            const double cx = random.unit() * w, cy = random.range(20, 80);
            // The puffs stand at -33, -11, 11 and 33 from the cloud's middle and overlap. They are
            // filled together as one path, so the overlaps are no denser than the rest.
            for (int puff = 0; puff < 4; ++puff) {
                ellipse(cr, cx + puff * 22 - 33, cy + (puff % 2) * 6, 24, 14);
            }
            fillWith(cr, withAlpha(kWhite, 0.75));
        }
    }
    // Far hills on the horizon.
    cairo_move_to(cr, 0, kSurfaceY);
    // The two waves keep the crest between 54 above and 2 below the surface line, and strata()
    // covers the part below. The seed shifts only the wider wave.
    for (double x = 0; x <= w; x += 40) {
        cairo_line_to(cr, x,
                      kSurfaceY - 26 - 18 * std::sin(x / 170.0 + style.seed) - 10 * std::sin(x / 53.0));
    }
    cairo_line_to(cr, w, kSurfaceY);
    cairo_close_path(cr);
    fillWith(cr, style.hills);
}

void strata(cairo_t* cr, double w, double h, const GroundStyle& style, Random& random) {
    cairo_rectangle(cr, 0, kSurfaceY, w, h - kSurfaceY);
    setLinear(cr, 0, kSurfaceY, 0, h, {{0, style.soilTop}, {1, style.soilBottom}});
    cairo_fill(cr);
    // Wavy bands, each a little darker.
    for (int band = 0; band < 6; ++band) {
        // The spacing is in fixed pixels: the first band starts around 200 and the sixth around
        // 700, each moved by up to 20 either way.
        const double y0 = kSurfaceY + 60 + band * 100 + random.range(-20, 20);
        const double phase = random.range(0, 2 * kPi), amp = random.range(6, 18);
        cairo_move_to(cr, 0, y0);
        for (double x = 0; x <= w; x += 32) {
            cairo_line_to(cr, x, y0 + amp * std::sin(x / 140.0 + phase) + 4 * std::sin(x / 37.0 + band));
        }
        cairo_line_to(cr, w, y0 + 34);
        // The lower edge is traced back from right to left to close the outline. Its phase is 0.6
        // ahead of the upper edge, so the band swells and thins along its way.
        for (double x = w; x >= 0; x -= 32) {
            cairo_line_to(cr, x, y0 + 30 + amp * std::sin(x / 140.0 + phase + 0.6));
        }
        cairo_close_path(cr);
        fillWith(cr, withAlpha(band % 2 == 0 ? kInk : style.soilTop, 0.12));
    }
    // Pebbles and small stones bedded in the earth.
    for (int i = 0; i < 220; ++i) {
        const double x = random.unit() * w, y = random.range(kSurfaceY + 30, h);
        const double r = random.range(2, 7);
        ellipse(cr, x, y, r * random.range(1.0, 1.6), r);
        fillWith(cr, withAlpha(mix(style.soilBottom, kStone, random.range(0.2, 0.6)), 0.75));
        // A faint highlight up and to the left of the middle makes the stone look round.
        ellipse(cr, x - r * 0.3, y - r * 0.35, r * 0.4, r * 0.25);
        fillWith(cr, withAlpha(kWhite, 0.18));
    }
    // Specks of glitter, so the earth looks rich.
    for (int i = 0; i < 70; ++i) {
        const double x = random.unit() * w, y = random.range(kSurfaceY + 40, h);
        ellipse(cr, x, y, 1.3, 1.3);
        fillWith(cr, withAlpha(kGoldLight, random.range(0.3, 0.8)));
    }
}

void surface(cairo_t* cr, double w, const GroundStyle& style, Random& random) {
    // Roots hanging from the grass.
    for (int i = 0; i < 26; ++i) {
        // Roots start 10 below the surface line, inside the grass strip painted next, which hides
        // their upper ends. Four steps of 6 to 14 take them 24 to 56 further down.
        double x = random.unit() * w, y = kSurfaceY + 10;
        cairo_move_to(cr, x, y);
        for (int s = 0; s < 4; ++s) {
            x += random.range(-8, 8);
            y += random.range(6, 14);
            cairo_line_to(cr, x, y);
        }
        strokeWith(cr, withAlpha(kWoodDark, 0.5), random.range(1.2, 2.6));
    }
    cairo_rectangle(cr, 0, kSurfaceY - 2, w, 16);
    setLinear(cr, 0, kSurfaceY - 2, 0, kSurfaceY + 14, {{0, rgb(118, 178, 60)}, {1, rgb(58, 110, 34)}});
    cairo_fill(cr);
    // The blades are gathered into one path and stroked once, after the loop.
    for (double x = 0; x < w; x += 6) {
        cairo_move_to(cr, x, kSurfaceY + 1);
        const double sway = random.range(-3, 3), height = random.range(3, 9);
        cairo_line_to(cr, x + sway, kSurfaceY - height);
    }
    strokeWith(cr, rgb(96, 160, 52), 2);
    cairo_rectangle(cr, 0, kSurfaceY + 14, w, 6);
    fillWith(cr, withAlpha(kInk, style.night ? 0.45 : 0.3));
}

} // namespace

// The values are matched to the fields of GroundStyle by position: sky, soil, hills, night, seed.
// Reordering the fields there would mix up the colours here without an error.
GroundStyle defaultGround() {
    return {rgb(96, 170, 226),
            rgb(206, 232, 240),
            rgb(164, 106, 58),
            rgb(70, 38, 22),
            rgb(110, 150, 84),
            false,
            3};
}

void drawGround(cairo_t* cr, double w, double h, const GroundStyle& style) {
    Random random(0x6A0D0000u + static_cast<unsigned>(style.seed));
    sky(cr, w, style, random);
    strata(cr, w, h, style, random);
    surface(cr, w, style, random);
    // Darker toward the deep corners.
    cairo_rectangle(cr, 0, kSurfaceY + 20, w, h - kSurfaceY - 20);
    // The shade starts 20 below the surface line, where the shadow under the grass ends. Within
    // 200 of the centre it is fully clear, then it thickens outward.
    setRadial(cr, w / 2, kSurfaceY + 120, 200, w * 0.8,
              {{0, withAlpha(kInk, 0.0)}, {1, withAlpha(kInk, 0.45)}});
    cairo_fill(cr);
}

} // namespace gfx
