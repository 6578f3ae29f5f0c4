#pragma once
// SkeletonAnimation: a node that plays the animations of a skeleton figure (SkeletonData): one
// animation at a time on track 0, once or looping, drawing the picture of the current frame over the
// figure's size.
//
// Timing: the animation's clock advances by the frame's dt in the per-frame update step while the
// node is in the running scene. A frame shows from the moment the durations before it add up to its
// start (a boundary reached within 0.1 ms counts as reached, so whole 1/60 s steps land on it). A
// looping animation wraps around; one played once stops on its last frame and counts as complete.
// setAnimation restarts the animation even when it is the one playing. An unknown animation name,
// or a track other than 0, changes nothing (the current animation keeps playing).
//
// Nothing is drawn before the first setAnimation. A figure whose files are missing or broken is an empty node
// that draws nothing and has no animations. The content size is the figure's size, the anchor the figure's
// own (the bottom centre unless its file says otherwise); the node's horizontal flip mirrors the picture.
//
// Main thread only. The node keeps its figure's data (and so its sheet) alive.

#include "engine/assets/SkeletonData.h"
#include "engine/scene/Node.h"

#include <string>
#include <string_view>

namespace engine {

// Plays a skeleton figure's timed pictures.
class SkeletonAnimation : public Node {
public:
    // Paths are asset paths (or absolute). Never null: broken files give an empty figure.
    static RefPtr<SkeletonAnimation> createWithJsonFile(const std::string& jsonPath,
                                                        const std::string& atlasPath);

    explicit SkeletonAnimation(const RefPtr<SkeletonData>& data);

    // False (and nothing changes) when the figure has no such animation or `track` is not 0.
    bool setAnimation(int track, std::string_view name, bool loop);
    // The same on track 0 with an animation found beforehand with findAnimation (null changes
    // nothing): for a caller that sets the same few again and again.
    bool setAnimation(const SkeletonData::Animation* animation, bool loop);
    // Null for a name the figure lacks. Lives as long as the node.
    const SkeletonData::Animation* findAnimation(std::string_view name) const {
        return data_ ? data_->findAnimation(name) : nullptr;
    }
    // The animation set last on track 0 (still named once it completed); empty before any.
    std::string_view getCurrentAnimationName() const { return animation_ ? animation_->name : std::string_view(); }
    bool isLooping() const { return loop_; }
    // A once-only animation that reached its end.
    bool isComplete() const;
    // Index of the frame shown now within the current animation (0 with none).
    std::size_t getCurrentFrameIndex() const { return frameIndex_; }
    bool hasAnimation(std::string_view name) const;
    // False for a figure whose files could not be read.
    bool isLoaded() const { return data_ != nullptr; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void findFrame();

    RefPtr<SkeletonData> data_;                          // null for a broken figure
    const SkeletonData::Animation* animation_ = nullptr; // inside data_
    bool loop_ = false;
    double time_ = 0; // seconds into the animation
    std::size_t frameIndex_ = 0;
};

} // namespace engine
