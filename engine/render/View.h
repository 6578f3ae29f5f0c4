#pragma once
// View: the "show all" policy — the whole design area shown in any window with one uniform scale,
// centred, with bars (letterbox above and below, pillarbox left and right) where the aspect ratios
// differ.
//
// Window space is pixels, origin top left, y down; design space is points, origin bottom left, y up.
// A plain value: no threads, no SDL.

#include "engine/base/Math.h"

namespace engine {

// The mapping between a window and the design area.
class View {
public:
    View(Size designPoints, Size windowPixels);

    void setWindowSize(Size windowPixels);
    Size getWindowSize() const { return window_; }
    Size getDesignSize() const { return design_; }
    // Window pixels per design point (0 for an empty window).
    float getScale() const { return scale_; }
    // Where the design area lies in the window, in window pixels (origin top left).
    Rect getViewport() const { return viewport_; }

    Vec2 windowToDesign(Vec2 windowPoint) const;
    Vec2 designToWindow(Vec2 designPoint) const;
    // designToWindow as a transform (what the renderer's view is set to).
    AffineTransform designToWindowTransform() const;

private:
    void update();

    Size design_;
    Size window_;
    float scale_ = 0;
    Rect viewport_;
};

} // namespace engine
