/*
 * Gathers named pictures in an atlas and saves them as one image plus an XML list of where each
 * lies. All drawing must precede write, which packs once and takes both the image and the
 * rectangles from that result.
 */
#include "SpriteSheet.h"

#include "ImageFiles.h"

#include <sstream>

namespace gfx {

namespace {

constexpr int kSheetWidth = 2048; // pixels; every GPU the game targets takes 2048-wide textures

// Works through the source text once, so the ampersands it inserts are not escaped again.
// Apostrophes pass unchanged, which is valid because the attributes written here stand in double
// quotes.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

SpriteSheet::SpriteSheet(std::string name) : name_(std::move(name)), atlas_(kSheetWidth) {}

void SpriteSheet::draw(const std::string& frame, int w, int h, const Painter& paint) {
    atlas_.draw(frame + ".png", w, h, paint);
}

void SpriteSheet::write(const std::filesystem::path& folder) const {
    const Atlas::Packed packed = atlas_.pack();
    writePng(packed.image, folder / (name_ + ".png"));

    std::ostringstream list;
    list << "<frames image=\"" << escapeXml(name_) << ".png\">\n";
    for (const Placement& p : packed.placements) {
        list << "  <frame name=\"" << escapeXml(p.name) << "\" x=\"" << p.x << "\" y=\"" << p.y << "\" w=\""
             << p.w << "\" h=\"" << p.h << "\"/>\n";
    }
    list << "</frames>\n";
    writeText(list.str(), folder / (name_ + ".plist"));
}

} // namespace gfx
