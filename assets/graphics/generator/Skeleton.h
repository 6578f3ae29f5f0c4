// A skeleton stand-in: each animation a timed list of whole-figure pictures, written as
// <name>.png, <name>.atlas and <name>.json in the engine's format. Frame pictures are named
// "<animation>-<n>" with spaces turned into dashes ("heavy pull" gives "heavy-pull-0").
#pragma once

#include "Atlas.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gfx {

// One figure (a miner, the explosion, the bomb hint) and its animations, in the order added.
class Skeleton {
public:
    Skeleton(std::string name, int width, int height);

    // Where the figure's position lies within it, as fractions of its size from the bottom left.
    // Written only when set; the engine's default is the bottom centre (0.5, 0).
    void setAnchor(double x, double y);
    // Appends one picture of the figure's size to `animation`, shown for `seconds`.
    void frame(const std::string& animation, double seconds, const Painter& paint);
    void write(const std::filesystem::path& folder) const;
    const Atlas& atlas() const { return atlas_; }

private:
    struct Step {
        std::string image;
        double seconds;
    };
    struct Animation {
        std::string name;
        std::vector<Step> steps;
    };
    Animation& animation(const std::string& name);

    std::string name_;
    int width_, height_;
    bool hasAnchor_ = false;
    double anchorX_ = 0.5, anchorY_ = 0.0;
    Atlas atlas_;
    std::vector<Animation> animations_;
};

} // namespace gfx
