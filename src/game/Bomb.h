#pragma once
// Bomb: the picture of a thrown bomb. Its flight and blast belong to the match that throws it.
// Main thread only; the layer keeps it as a child while it flies.

#include "engine/scene/Sprite.h"

// A thrown bomb's sprite.
class Bomb : public engine::Sprite {
public:
    static constexpr float kScale = 0.8f;

    // The bomb picture centred on `position` (design points).
    static engine::RefPtr<Bomb> create(engine::Vec2 position);

    Bomb() = default;

protected:
    ~Bomb() override = default;
};
