#pragma once
// PhysicsWorld: contact events between the box bodies of a scene, computed once a frame in the
// physics step from the nodes' current world transforms. No gravity, no collision response.
// Main thread only.

namespace engine {

class Node;

class PhysicsWorld {
public:
    // Tests the enabled bodies under `scene` and raises contact-begin / contact-separate events.
    void step(Node& scene);
};

} // namespace engine
