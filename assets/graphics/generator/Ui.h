// The building blocks of the interface pictures: glossy button tiles, wooden boards, parchment,
// dark insets for light lettering and ribbons. Each fills the rectangle it is given (pixels, origin
// top left) and leaves the cairo state as it found it.
#pragma once

#include "Canvas.h"

namespace gfx {

// A raised, glossy rounded tile in `colour` with a dark rim and a lip underneath.
void drawTile(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb colour);
void drawRoundTile(cairo_t* cr, double cx, double cy, double radius, Rgb colour);
// Horizontal planks with grain and nail heads, framed by a darker rim.
void drawWoodBoard(cairo_t* cr, double x, double y, double w, double h, double radius, int seed);
void drawParchment(cairo_t* cr, double x, double y, double w, double h, double radius, int seed);
// A sunken area darker than its surroundings, for light text and edit fields.
void drawInset(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb colour);
// A ribbon banner with folded, notched ends, `ends` pixels wide on each side.
void drawRibbon(cairo_t* cr, double x, double y, double w, double h, double ends, Rgb colour);
// White pictogram drawn with a dark drop shadow: call with a path builder.
void fillGlyph(cairo_t* cr, Rgb colour);

} // namespace gfx
