/*
 * Paints each picture into an image of its own and later copies them all onto one sheet, shelf by
 * shelf. draw() runs the painter at once and stores the result; pack() only reads the stored
 * pictures, so it belongs after the last draw. Since names are unique, sorting by height and then
 * name gives the same layout whatever order the pictures were drawn in.
 */
#include "Atlas.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace gfx {

namespace {

constexpr int kGutter = 2; // pixels of empty space around every picture

int roundUpToFour(int value) {
    // Integer division drops the remainder, so 5 becomes 8 while 8 stays 8.
    return (value + 3) / 4 * 4;
}

} // namespace

void Atlas::draw(const std::string& name, int w, int h, const Painter& paint) {
    if (contains(name)) {
        throw std::logic_error("picture drawn twice on one sheet: " + name);
    }
    Image image(w, h);
    {
        Pen pen(image);
        paint(pen, w, h);
    }
    cairo_surface_flush(image.surface());
    entries_.push_back({name, std::move(image)});
}

bool Atlas::contains(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.name == name; });
}

Atlas::Packed Atlas::pack() const {
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Image& ia = entries_[a].image;
        const Image& ib = entries_[b].image;
        if (ia.height() != ib.height()) {
            return ia.height() > ib.height();
        }
        return entries_[a].name < entries_[b].name;
    });

    std::vector<Placement> placements;
    int x = kGutter, y = kGutter, shelfHeight = 0, usedWidth = 0;
    for (std::size_t index : order) {
        const Image& image = entries_[index].image;
        // The second test lets a picture wider than the sheet stand at the start of a shelf
        // instead of wrapping forever onto empty ones; the packed image then grows past maxWidth_.
        if (x + image.width() + kGutter > maxWidth_ && x > kGutter) {
            y += shelfHeight + kGutter;
            x = kGutter;
            shelfHeight = 0;
        }
        placements.push_back({entries_[index].name, x, y, image.width(), image.height()});
        x += image.width() + kGutter;
        usedWidth = std::max(usedWidth, x);
        shelfHeight = std::max(shelfHeight, image.height());
    }

    Packed packed{Image(roundUpToFour(usedWidth), roundUpToFour(y + shelfHeight + kGutter)), {}};
    {
        Pen pen(packed.image);
        // order[i] and placements[i] describe the same picture only until the sort by name below,
        // so the copying must come first.
        for (std::size_t i = 0; i < order.size(); ++i) {
            cairo_set_source_surface(pen, entries_[order[i]].image.surface(), placements[i].x,
                                     placements[i].y);
            cairo_paint(pen);
        }
    }
    cairo_surface_flush(packed.image.surface());
    std::sort(placements.begin(), placements.end(),
              [](const Placement& a, const Placement& b) { return a.name < b.name; });
    packed.placements = std::move(placements);
    return packed;
}

} // namespace gfx
