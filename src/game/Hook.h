#pragma once
// Hook: the claw at the end of the rope — a sprite hung by its top centre, with the contact box that
// touches map objects. The miner moves and turns it; it never moves by itself.
// Main thread only; the match layer keeps it as a child, the miner keeps a reference to it.

#include "engine/scene/Sprite.h"
#include "game/PhysicsKind.h"

#include <string>

// The hook sprite with its contact box.
class Hook : public engine::Sprite {
public:
    // `name` and `kind` name the body in contacts: "h1" with FirstHook, "h2" with SecondHook.
    static engine::RefPtr<Hook> create(const std::string& name, PhysicsKind kind);

    Hook() = default;

protected:
    ~Hook() override = default;
};
