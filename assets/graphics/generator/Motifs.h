// Small drawn motifs that several pictures share (a coin on a price tag and on a coin bag icon, the
// bomb on its button and in flight, potions, clover, medals). Each draws centred on (cx, cy) and
// scaled to `size` pixels across, leaving the cairo state as it found it.
#pragma once

#include "Canvas.h"

namespace gfx {

void drawCoin(cairo_t* cr, double cx, double cy, double size);
void drawCoinPile(cairo_t* cr, double cx, double cy, double size, int coins);
void drawBomb(cairo_t* cr, double cx, double cy, double size, bool spark);
void drawClover(cairo_t* cr, double cx, double cy, double size);
// The strength drink (red, with a flexed-arm badge) and the gold solution (violet flask, sparkles).
void drawStrengthDrink(cairo_t* cr, double cx, double cy, double size);
void drawSolutionFlask(cairo_t* cr, double cx, double cy, double size);
void drawMedal(cairo_t* cr, double cx, double cy, double size, Rgb metal, int rank);
void drawCrown(cairo_t* cr, double cx, double cy, double size);
void drawSparkle(cairo_t* cr, double cx, double cy, double size, Rgb colour);
// A cut gem seen from the side: crown, girdle, pavilion with facets in shades of `colour`.
void drawGem(cairo_t* cr, double cx, double cy, double w, double h, Rgb colour);

} // namespace gfx
