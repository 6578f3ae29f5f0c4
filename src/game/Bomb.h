#pragma once
// Bomb: the picture of a thrown bomb and its flight. What the blast does belongs to the match that
// throws it. Main thread only; the layer keeps it as a child while it flies.

#include "engine/scene/Sprite.h"

#include <functional>

// A thrown bomb's sprite.
class Bomb : public engine::Sprite {
public:
    static constexpr float kScale = 0.8f;

    // The bomb picture centred on `position` (design points).
    static engine::RefPtr<Bomb> create(engine::Vec2 position);
    // Adds a bomb to `layer` at `from` that flies to `to` in `seconds`, then runs `landed` and takes
    // itself off the layer. The flight keeps the bomb alive; `landed` keeps what it captures.
    static void throwAt(engine::Node& layer, int depth, engine::Vec2 from, engine::Vec2 to, float seconds,
                        std::function<void()> landed);

    Bomb() = default;

protected:
    ~Bomb() override = default;
};
