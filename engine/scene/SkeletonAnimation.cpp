/*
 * Plays timed pictures by keeping a clock in seconds and deriving the frame to show from it.
 * setAnimation picks an animation and zeroes the clock; update advances it, wraps or clamps it,
 * then has findFrame turn it into frameIndex_, which draw reads. Until an animation is set, update
 * and draw return at once.
 */
#include "engine/scene/SkeletonAnimation.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kBoundarySlack = 1e-4; // seconds; float frame times summed drift by far less
} // namespace

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& jsonPath,
                                                                const std::string& atlasPath) {
    return make<SkeletonAnimation>(SkeletonData::load(jsonPath, atlasPath));
}

SkeletonAnimation::SkeletonAnimation(const RefPtr<SkeletonData>& data) : data_(data) {
    if (data_) {
        setContentSize(data_->getSize());
        setAnchorPoint(data_->getAnchor());
    } else {
        setAnchorPoint(Vec2(0.5f, 0));
    }
}

bool SkeletonAnimation::setAnimation(int track, std::string_view name, bool loop) {
    // Another track becomes a null animation, which the overload below rejects before touching any
    // state.
    return setAnimation(track == 0 ? findAnimation(name) : nullptr, loop);
}

bool SkeletonAnimation::setAnimation(const SkeletonData::Animation* animation, bool loop) {
    if (!animation) return false;
    animation_ = animation;
    loop_ = loop;
    time_ = 0;
    frameIndex_ = 0;
    return true;
}

bool SkeletonAnimation::isComplete() const {
    return animation_ && !loop_ && time_ + kBoundarySlack >= animation_->length;
}

bool SkeletonAnimation::hasAnimation(std::string_view name) const {
    return findAnimation(name) != nullptr;
}

void SkeletonAnimation::onEnter() {
    // Here rather than once at creation: a removal with cleanup unschedules the update.
    scheduleUpdate();
    Node::onEnter();
}

void SkeletonAnimation::update(float dt) {
    if (!animation_) return;
    time_ += dt;
    if (loop_) {
        const double length = animation_->length;
        // Subtracts whole loops and keeps the remainder, so no time is lost at the wrap: with
        // length 0.5, a clock of 0.52 becomes 0.02. The slack lets 0.49995 wrap too; that gives
        // -0.00005, which max lifts to 0.
        time_ = std::max(0.0, time_ - length * std::floor((time_ + kBoundarySlack) / length));
    } else if (time_ > animation_->length) {
        time_ = animation_->length;
    }
    findFrame();
}

void SkeletonAnimation::findFrame() {
    const auto& frames = animation_->frames;
    double start = 0;
    frameIndex_ = 0;
    // The last frame's duration is never added, so that frame holds for any later time. With
    // durations 0.1, 0.2 and 0.1, a clock of 0.15 passes the start at 0.1, stops before 0.3 and
    // gives index 1.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        start += frames[i].duration;
        if (time_ + kBoundarySlack < start) break;
        frameIndex_ = i + 1;
    }
}

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!animation_) return;
    TexturedQuad quad;
    quad.texture = data_->getTexture();
    quad.source = animation_->frames[frameIndex_].rect;
    quad.destination = Rect(Vec2(), getContentSize());
    quad.tint = Color4B(getColor(), getOpacity());
    quad.flippedX = isFlippedX();
    renderer.drawQuad(quad, nodeToWorld);
}

} // namespace engine
