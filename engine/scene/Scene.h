#pragma once
// Scene: the root of a tree the director runs; its content size is the design area.
// Main thread only.

#include "engine/scene/Node.h"

namespace engine {

// The root node of what is on screen.
class Scene : public Node {
public:
    static RefPtr<Scene> create() { return make<Scene>(); }
    Scene();

protected:
    ~Scene() override = default;
};

} // namespace engine
