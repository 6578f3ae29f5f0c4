/*
 * Lays the pictures out in rows, in the order of the atlases and of drawing, and writes them as
 * one PNG. A first pass only records places, because the sheet's height is known once the last row
 * is filled; a second one paints. The cells point into the atlases, which must stay unchanged
 * meanwhile.
 */
#include "ContactSheet.h"

#include "ImageFiles.h"
#include "Palette.h"

#include <algorithm>

namespace gfx {

namespace {

constexpr int kWidth = 2400; // pixels
constexpr int kCaption = 18; // pixels under each picture
constexpr int kMargin = 10;

struct Cell {
    const Atlas::Entry* entry;
    int x, y;
};

} // namespace

void writeContactSheet(const std::vector<const Atlas*>& atlases, const std::filesystem::path& file) {
    std::vector<Cell> cells;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (const Atlas* atlas : atlases) {
        for (const Atlas::Entry& entry : atlas->entries()) {
            // Narrow pictures still take 90 pixels, leaving room for the caption.
            const int w = std::max(entry.image.width(), 90), h = entry.image.height() + kCaption;
            if (x + w + kMargin > kWidth) {
                x = kMargin;
                y += rowHeight + kMargin;
                rowHeight = 0;
            }
            cells.push_back({&entry, x, y});
            x += w + kMargin;
            rowHeight = std::max(rowHeight, h);
        }
    }
    Image sheet(kWidth, y + rowHeight + kMargin);
    {
        Pen pen(sheet);
        cairo_rectangle(pen, 0, 0, kWidth, sheet.height());
        fillWith(pen, rgb(70, 64, 60));
        for (const Cell& cell : cells) {
            const Image& image = cell.entry->image;
            for (int cy = 0; cy < image.height(); cy += 8) {
                for (int cx = 0; cx < image.width(); cx += 8) {
                    // Trims the last squares to the picture: a width of 20 gives 8, 8 and 4.
                    cairo_rectangle(pen, cell.x + cx, cell.y + cy, std::min(8, image.width() - cx),
                                    std::min(8, image.height() - cy));
                    fillWith(pen, ((cx + cy) / 8) % 2 == 0 ? rgb(150, 150, 150) : rgb(110, 110, 110));
                }
            }
            cairo_set_source_surface(pen, image.surface(), cell.x, cell.y);
            cairo_paint(pen);
            // Centres the caption on the widened cell, so under a picture 40 wide it sits 45
            // pixels from the left edge.
            drawText(pen, cell.entry->name, 12, cell.x + std::max(image.width(), 90) / 2.0,
                     cell.y + image.height() + kCaption / 2.0, palette::kWhite, palette::kClear, 0);
        }
    }
    writePng(sheet, file);
}

} // namespace gfx
