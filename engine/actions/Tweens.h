#pragma once
// Tweens of one node property each: position, scale, opacity, rotation, and the plain pause.
//
// "To" tweens go from the value the node has when the tween starts to a fixed value; "By" tweens
// add a change to that start value. Each start is taken when the tween itself starts, so in a
// sequence a MoveBy moves from wherever the previous action left the node. Tweens do not add up: two
// moves running on one node at once both set the position, and the one run later wins each frame.
//
// Main thread only.

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

#include <cstdint>

namespace engine {

// Moves the node's position to a point (design points, parent space).
class MoveTo : public Tween {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    MoveTo(float duration, Vec2 end) : Tween(duration), end_(end) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
    void setEnd(Vec2 end) { end_ = end; }

private:
    Vec2 start_;
    Vec2 end_;
};

// Moves the node's position by an offset (design points).
class MoveBy : public MoveTo {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 offset);
    void startWithTarget(Node* target) override;

private:
    MoveBy(float duration, Vec2 offset) : MoveTo(duration, offset), offset_(offset) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    Vec2 offset_;
};

// Scales the node to a factor on each axis.
class ScaleTo : public Tween {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    ScaleTo(float duration, Vec2 end) : Tween(duration), end_(end) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    Vec2 start_;
    Vec2 end_; // x and y scale factors
};

// Fades the node's own opacity (0-255) to a value; children keep theirs.
class FadeTo : public Tween {
public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : Tween(duration), end_(opacity) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

private:
    std::uint8_t start_ = 0;
    std::uint8_t end_;
};

// Fades to fully opaque (255).
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
};

// Fades to fully transparent (0).
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
};

// Turns the node by an angle in degrees (positive turns clockwise on screen).
class RotateBy : public Tween {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RotateBy(float duration, float degrees) : Tween(duration), delta_(degrees) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);

    float start_ = 0;
    float delta_;
};

// Does nothing for a while; used in sequences.
class DelayTime : public Tween {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}

private:
    explicit DelayTime(float duration) : Tween(duration) {}
    template <typename T, typename... Args> friend RefPtr<T> make(Args&&...);
};

} // namespace engine
