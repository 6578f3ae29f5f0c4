/*
 * Letterboxes the design area: the constructor and setWindowSize() rerun update(), and the
 * mappings read the scale and viewport it leaves.
 */
#include "engine/render/View.h"

#include <algorithm>

namespace engine {

View::View(Size designPoints, Size windowPixels) : design_(designPoints), window_(windowPixels) {
    update();
}

void View::setWindowSize(Size windowPixels) {
    window_ = windowPixels;
    update();
}

void View::update() {
    if (design_.width <= 0 || design_.height <= 0 || window_.width <= 0 || window_.height <= 0) {
        scale_ = 0;
        viewport_ = Rect();
        return;
    }
    // The smaller ratio keeps the whole design area inside the window.
    scale_ = std::min(window_.width / design_.width, window_.height / design_.height);
    // A 400 by 300 design in a 1000 by 600 window gets scale 2, is shown 800 by 600 and starts at
    // x = 100.
    const Size shown(design_.width * scale_, design_.height * scale_);
    viewport_ = Rect(Vec2((window_.width - shown.width) / 2, (window_.height - shown.height) / 2), shown);
}

Vec2 View::windowToDesign(Vec2 windowPoint) const {
    // Scale 0 marks an empty design or window and must not be divided by.
    if (scale_ == 0) return Vec2();
    return Vec2((windowPoint.x - viewport_.minX()) / scale_, (viewport_.maxY() - windowPoint.y) / scale_);
}

Vec2 View::designToWindow(Vec2 designPoint) const {
    return designToWindowTransform().apply(designPoint);
}

AffineTransform View::designToWindowTransform() const {
    // The negative y scale counts up from the viewport's bottom edge.
    return AffineTransform{scale_, 0, 0, -scale_, viewport_.minX(), viewport_.maxY()};
}

} // namespace engine
