// Packs named pictures into one image (shelf packing, tallest first, with gutters so that linear
// filtering never samples a neighbour) for the sprite sheets and the skeleton atlases. It writes no
// files itself: SpriteSheet and Skeleton write their own list formats beside the packed image.
#pragma once

#include "Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace gfx {

// Draws one picture of w by h pixels; the pen starts with an empty (transparent) image.
using Painter = std::function<void(cairo_t* cr, double w, double h)>;

// A named picture and where packing put it (pixels, origin top left).
struct Placement {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// The pictures of one sheet, in the order they were drawn.
class Atlas {
public:
    explicit Atlas(int maxWidth) : maxWidth_(maxWidth) {}

    // Throws std::logic_error when the name is already taken: each name appears once per sheet.
    void draw(const std::string& name, int w, int h, const Painter& paint);
    bool contains(const std::string& name) const;

    struct Packed {
        Image image;
        std::vector<Placement> placements; // sorted by name, so the lists written are stable
    };
    Packed pack() const;

    struct Entry {
        std::string name;
        Image image;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    int maxWidth_;
    std::vector<Entry> entries_;
};

} // namespace gfx
