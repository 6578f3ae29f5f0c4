/*
 * Collects the pictures of one figure in an atlas, with an ordered list of timed steps per
 * animation that refer to them by name, and then saves both. Each frame call draws a picture and
 * appends its step under the same name, which keeps atlas and list in agreement. Frames are added
 * in playing order, and write comes last because it saves only what has been added so far.
 */
#include "Skeleton.h"

#include "ImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace gfx {

namespace {

constexpr int kAtlasWidth = 1024; // pixels

// Gives up to six significant digits without trailing zeros: 0.10 becomes "0.1" and a third
// becomes "0.333333".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string dashed(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '-');
    return text;
}

} // namespace

Skeleton::Skeleton(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), atlas_(kAtlasWidth) {}

void Skeleton::setAnchor(double x, double y) {
    hasAnchor_ = true;
    anchorX_ = x;
    anchorY_ = y;
}

// Finds the animation by its exact name or appends an empty one. Appending can move the vector's
// elements, so a returned reference must not be kept while another name is added.
Skeleton::Animation& Skeleton::animation(const std::string& name) {
    auto found = std::find_if(animations_.begin(), animations_.end(),
                              [&](const Animation& a) { return a.name == name; });
    if (found != animations_.end()) {
        return *found;
    }
    animations_.push_back({name, {}});
    return animations_.back();
}

void Skeleton::frame(const std::string& animationName, double seconds, const Painter& paint) {
    Animation& target = animation(animationName);
    // The step count before the append serves as the picture's number, so the third frame of
    // "heavy pull" is "heavy-pull-2".
    const std::string image = dashed(animationName) + "-" + std::to_string(target.steps.size());
    atlas_.draw(image, width_, height_, paint);
    target.steps.push_back({image, seconds});
}

void Skeleton::write(const std::filesystem::path& folder) const {
    // Image and text both come from this one packing, so the rectangles listed match the pixels
    // written.
    const Atlas::Packed packed = atlas_.pack();
    writePng(packed.image, folder / (name_ + ".png"));

    std::ostringstream atlas;
    atlas << name_ << ".png\n";
    for (const Placement& p : packed.placements) {
        atlas << p.name << ' ' << p.x << ' ' << p.y << ' ' << p.w << ' ' << p.h << '\n';
    }
    writeText(atlas.str(), folder / (name_ + ".atlas"));

    std::ostringstream json;
    json << "{\n  \"width\": " << width_ << ", \"height\": " << height_ << ",\n";
    if (hasAnchor_) {
        json << "  \"anchor\": [" << number(anchorX_) << ", " << number(anchorY_) << "],\n";
    }
    json << "  \"animations\": {\n";
    for (std::size_t a = 0; a < animations_.size(); ++a) {
        json << "    \"" << animations_[a].name << "\": [";
        const auto& steps = animations_[a].steps;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            json << (s == 0 ? " " : ", ") << "{ \"image\": \"" << steps[s].image
                 << "\", \"duration\": " << number(steps[s].seconds) << " }";
        }
        json << " ]" << (a + 1 < animations_.size() ? "," : "") << "\n";
    }
    json << "  }\n}\n";
    writeText(json.str(), folder / (name_ + ".json"));
}

} // namespace gfx
