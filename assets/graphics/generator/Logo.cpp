/*
 * Paints the title art from back to front: pickaxes, board, ribbon, lettering, then sparkles, coin
 * and gem. Later calls cover earlier ones, so their order is the layering. Positions are mostly
 * fractions of the box, while outlines and small offsets are fixed pixels.
 */
#include "Logo.h"

#include "Motifs.h"
#include "Palette.h"
#include "Ui.h"

namespace gfx {

using namespace palette;

namespace {

void pickaxe(cairo_t* cr, double cx, double cy, double length, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundRect(cr, -5, -length / 2, 10, length, 4);
    setLinear(cr, -5, 0, 5, 0, {{0, kWoodDark}, {0.5, kWoodLight}, {1, kWoodDark}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    cairo_new_path(cr);
    // The head is a crescent between two curves that share their tips. A curve passes short of its
    // control points: at the middle the upper edge lies 0.5 above the handle's top and the lower
    // edge 7 below it.
    cairo_move_to(cr, -length * 0.34, -length / 2 + 16);
    cairo_curve_to(cr, -length * 0.15, -length / 2 - 6, length * 0.15, -length / 2 - 6, length * 0.34,
                   -length / 2 + 16);
    cairo_curve_to(cr, length * 0.15, -length / 2 + 4, -length * 0.15, -length / 2 + 4, -length * 0.34,
                   -length / 2 + 16);
    cairo_close_path(cr);
    setLinear(cr, 0, -length / 2 - 6, 0, -length / 2 + 16,
              {{0, rgb(220, 224, 232)}, {1, rgb(100, 104, 116)}});
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 2.5);
    cairo_restore(cr);
}

} // namespace

void drawLogo(cairo_t* cr, double w, double h) {
    const double cx = w / 2, titleY = h * 0.5;
    pickaxe(cr, cx - 80, h * 0.4, h * 0.56, -0.7);
    pickaxe(cr, cx + 80, h * 0.4, h * 0.56, 0.7);
    // The board the title is nailed to.
    drawWoodBoard(cr, w * 0.05, h * 0.3, w * 0.9, h * 0.46, 22, 7);
    drawRibbon(cr, w * 0.22, h * 0.74, w * 0.56, h * 0.17, 40, kDeepRed);
    drawText(cr, "HOOK  &  CLAW", h * 0.1, cx, h * 0.825, kGoldLight, kInk, 1.5);
    // Title: a deep extrusion under a gold face.
    const double size = h * 0.3;
    // The lowest copy, 9 pixels down, goes first and each next one sits 1.5 higher, so they
    // overlap into one solid side.
    for (int i = 6; i >= 1; --i) {
        drawText(cr, "OREMARSH", size, cx, titleY + i * 1.5, shade(kAmberDark, -0.25), kInk, 5);
    }
    drawText(cr, "OREMARSH", size, cx, titleY, kGold, kInk, 4);
    drawText(cr, "OREMARSH", size * 0.985, cx, titleY - 2, withAlpha(kGoldLight, 0.55), kClear, 0);
    drawSparkle(cr, w * 0.86, h * 0.3, 34, kWhite);
    drawSparkle(cr, w * 0.17, h * 0.62, 22, kWhite);
    drawCoin(cr, w * 0.08, h * 0.72, h * 0.2);
    drawGem(cr, w * 0.92, h * 0.72, h * 0.17, h * 0.15, rgb(70, 190, 245));
}

} // namespace gfx
