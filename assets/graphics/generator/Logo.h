// The game's title art, shared by the home screen's logo frame and the loading screen's picture.
#pragma once

#include <cairo.h>

namespace gfx {

// Fills a w by h box (about 640 by 260 looks best) with the title on a transparent ground.
void drawLogo(cairo_t* cr, double w, double h);

} // namespace gfx
