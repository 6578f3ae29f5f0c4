// The match ground: a strip of sky and surface at the top where the miners stand (the surface
// line lies 140 pixels under the top edge, at the miners' feet), then earth layers down to the
// bottom. Used by the match background and by every level picture, each with its own style.
#pragma once

#include "Canvas.h"

namespace gfx {

struct GroundStyle {
    Rgb skyTop, skyBottom;
    Rgb soilTop, soilBottom;
    Rgb hills;
    bool night = false;
    int seed = 0;
};

constexpr double kSurfaceY = 140; // pixels from the top of a 768-high picture

GroundStyle defaultGround();
void drawGround(cairo_t* cr, double w, double h, const GroundStyle& style);

} // namespace gfx
