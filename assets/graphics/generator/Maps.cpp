// The level pictures drawable/maps/map-<n>.jpg: for now the match ground of each level, with a
// sky and an earth tint of its own, so that levels look apart from one another.
#include "Artwork.h"
#include "Ground.h"
#include "ImageFiles.h"

#include <string>

namespace gfx {

namespace {

constexpr int kLevels = 26;
constexpr int kScreenWidth = 1280, kScreenHeight = 768; // design points

GroundStyle levelGround(int level) {
    GroundStyle style = defaultGround();
    style.seed = 100 + level;
    switch (level % 3) {
    case 0:
        break; // clear day
    case 1:    // dusk
        style.skyTop = rgb(92, 70, 140);
        style.skyBottom = rgb(246, 170, 110);
        style.hills = rgb(104, 96, 90);
        break;
    default: // night
        style.skyTop = rgb(14, 20, 52);
        style.skyBottom = rgb(48, 62, 110);
        style.hills = rgb(30, 42, 50);
        style.night = true;
        break;
    }
    // Deeper levels have redder, darker earth.
    const double depth = level / double(kLevels - 1);
    style.soilTop = mix(rgb(170, 112, 60), rgb(150, 74, 46), depth);
    style.soilBottom = mix(rgb(78, 44, 24), rgb(52, 22, 18), depth);
    return style;
}

} // namespace

void writeMaps(const std::filesystem::path& assets) {
    for (int level = 0; level < kLevels; ++level) {
        Image image(kScreenWidth, kScreenHeight);
        {
            Pen pen(image);
            drawGround(pen, kScreenWidth, kScreenHeight, levelGround(level));
        }
        writeJpeg(image, assets / "drawable" / "maps" / ("map-" + std::to_string(level) + ".jpg"));
    }
}

} // namespace gfx
