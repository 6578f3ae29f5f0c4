#pragma once
// SkeletonData: one figure of our skeleton stand-in — its size, anchor, picture sheet and timed
// animations — read from a ".json" and an ".atlas" file (format in FORMATS.md).
//
// Reading is all or nothing: a file that is missing or does not follow the format in any point (a
// malformed atlas line, a frame outside the sheet, an animation naming an image the atlas lacks, a
// duration that is not a positive number) gives no data and a message that names the file and the
// fault. The sheet is loaded through the director's texture cache.
//
// Not here: playing (SkeletonAnimation does that).
//
// Main thread only (the texture cache and the counted pointers are).

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A figure's pictures and animations, shared by every node that shows it.
class SkeletonData : public Ref {
public:
    struct Frame {
        Rect rect;      // sheet pixels, origin top left
        float duration; // seconds, > 0
    };
    struct Animation {
        std::string name;
        std::vector<Frame> frames; // at least one
        float length = 0;          // seconds, the sum of the durations
    };

    // nullptr when either file cannot be read or is broken; `error` then says why.
    static RefPtr<SkeletonData> load(const std::string& jsonPath, const std::string& atlasPath,
                                     std::string* error = nullptr);

    Size getSize() const { return size_; }
    Vec2 getAnchor() const { return anchor_; }
    Texture* getTexture() const { return texture_.get(); }
    // nullptr for an animation the figure does not have.
    const Animation* findAnimation(std::string_view name) const;

    struct Atlas; // the parsed atlas file

private:
    SkeletonData() = default;
    // Reads the JSON file's text against the atlas; returns the fault, empty when there is none.
    std::string readFigure(const std::string& text, const Atlas& atlas);
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    Size size_;
    Vec2 anchor_{0.5f, 0.0f}; // bottom centre unless the file says otherwise
    RefPtr<Texture> texture_;
    // A figure has about five: searched in order, which is cheaper than any map at that size.
    std::vector<Animation> animations_;
};

} // namespace engine
