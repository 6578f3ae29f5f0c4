#pragma once
// Laze: the aiming laser — an invisible box as tall as the screen, hung by its top centre from a root
// point and turned like the hook, whose contacts tell which objects lie along a shot line. It draws
// nothing (opacity 0) and moves only when told.
// Main thread only; the layer keeps it as a child.

#include "engine/scene/Scale9Sprite.h"

// The invisible shot-line box.
class Laze : public engine::Scale9Sprite {
public:
    static constexpr float kLength = 1280.0f;      // points
    static constexpr float kOffFieldY = 768.0f;    // top of the screen: turned up, the box lies above it
    static constexpr float kOffFieldTurn = 180.0f; // degrees

    // A box `width` points wide and kLength long, tagged as the laser and named "lz".
    static engine::RefPtr<Laze> create(float width);

    // Remembers `point` as the root and moves there.
    void setRootPosition(engine::Vec2 point);
    void resetPosition() { setPosition(root_); }
    engine::Vec2 getRootPosition() const { return root_; }
    // Turns the box up and out of the playing field, so that it touches no object.
    void inviPosition();

    Laze() = default;

protected:
    ~Laze() override = default;

private:
    engine::Vec2 root_;
};
