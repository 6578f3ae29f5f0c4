// Skeleton stand-ins of the effects: the explosion (TNT and bombs) and the bomb hint that flashes
// over the bomb button. Both are placed by their centre. Their last frame is the faded end state,
// since a figure keeps its last frame after playing once.
#include "Artwork.h"
#include "Motifs.h"
#include "Palette.h"
#include "Skeleton.h"

#include <cmath>

namespace gfx {

using namespace palette;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kExplosionSize = 220;                // points; covers a big nugget and its neighbours
constexpr int kHintWidth = 180, kHintHeight = 150; // points; a little larger than the bomb button

void blast(cairo_t* cr, double w, double h, double t) {
    const double cx = w / 2, cy = h / 2;
    Random random(91);
    const double fire = std::max(0.0, 1.0 - t * 1.3), smoke = std::min(1.0, t * 1.6) * (1.0 - t * 0.8);
    // Smoke puffs drift out and fade.
    for (int i = 0; i < 9; ++i) {
        const double a = 2 * kPi * i / 9 + random.range(-0.2, 0.2);
        const double d = (20 + 70 * t) * random.range(0.8, 1.1), r = 18 + 26 * t;
        ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d - 14 * t, r, r * 0.9);
        fillWith(cr, withAlpha(mix(rgb(90, 80, 76), rgb(170, 160, 150), t), 0.75 * smoke));
    }
    if (fire > 0) {
        const double r = 26 + 80 * std::sqrt(t + 0.05);
        star(cr, cx, cy, r, r * 0.62, 12, t);
        setRadial(cr, cx, cy, 0, r,
                  {{0, withAlpha(rgb(255, 255, 220), fire)},
                   {0.35, withAlpha(kGoldLight, fire)},
                   {0.7, withAlpha(kAmber, fire)},
                   {1, withAlpha(kRed, fire * 0.9)}});
        cairo_fill(cr);
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * kPi * i / 10 + 0.3, d = r * (0.9 + 0.4 * t);
            ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, 4 * fire + 1, 4 * fire + 1);
            fillWith(cr, withAlpha(kGoldLight, fire));
        }
    }
}

// `pulse` 0..1: how bright the ring is and how far down the arrow has come.
void hint(cairo_t* cr, double w, double h, double pulse) {
    if (pulse <= 0) {
        return;
    }
    // A golden ring pulsing around the button and an arrow bouncing down onto it.
    roundRect(cr, 12 - 8 * pulse, 24 - 6 * pulse, w - 24 + 16 * pulse, h - 36 + 12 * pulse, 26);
    strokeWith(cr, withAlpha(kGoldLight, 0.9 * pulse), 7);
    roundRect(cr, 12 - 8 * pulse, 24 - 6 * pulse, w - 24 + 16 * pulse, h - 36 + 12 * pulse, 26);
    strokeWith(cr, withAlpha(kAmber, 0.7 * pulse), 3);
    const double y = 4 + 10 * pulse;
    polygon(cr, {w / 2 - 10, y, w / 2 + 10, y, w / 2 + 10, y + 8, w / 2 + 20, y + 8, w / 2, y + 24,
                 w / 2 - 20, y + 8, w / 2 - 10, y + 8});
    fillKeep(cr, withAlpha(kGold, pulse));
    strokeWith(cr, withAlpha(kInk, pulse), 2);
    drawSparkle(cr, 22, h - 20, 20 * pulse, withAlpha(kWhite, pulse));
    drawSparkle(cr, w - 20, 40, 16 * pulse, withAlpha(kWhite, pulse));
}

} // namespace

void writeEffectSkeletons(const std::filesystem::path& folder) {
    Skeleton explosion("explode", kExplosionSize, kExplosionSize);
    explosion.setAnchor(0.5, 0.5);
    constexpr int kBlastFrames = 9;
    for (int i = 0; i < kBlastFrames; ++i) {
        const double t = i / double(kBlastFrames - 1);
        explosion.frame("explode", 0.07, [t](cairo_t* cr, double w, double h) { blast(cr, w, h, t); });
    }
    explosion.write(folder);

    Skeleton bombHint("suggest", kHintWidth, kHintHeight);
    bombHint.setAnchor(0.5, 0.5);
    // Two pulses, ending invisible.
    for (double pulse : {0.4, 0.8, 1.0, 0.6, 0.9, 0.5, 0.0}) {
        bombHint.frame("suggest", 0.1, [pulse](cairo_t* cr, double w, double h) { hint(cr, w, h, pulse); });
    }
    bombHint.write(folder);
}

void writeSkeletons(const std::filesystem::path& assets) {
    const std::filesystem::path folder = assets / "drawable" / "skel";
    writeMinerSkeletons(folder);
    writeEffectSkeletons(folder);
}

} // namespace gfx
