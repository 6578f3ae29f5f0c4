#pragma once
// PhysicsWorld: contact events between the box bodies of a scene, computed once a frame in the
// physics step from the nodes' current world transforms. No gravity, no collision response.
// Main thread only.
//
// Each step tests every pair of taking-part bodies (see PhysicsBody.h) for overlap with Box2D's shape
// test, after a bounding-box check. One world unit is one design point; Box2D's polygon skin (0.01
// units a side) makes boxes count as touching when their edges are up to 0.02 points apart, so boxes
// that meet exactly edge to edge are touching. A pair raises contact-begin on the step it starts to
// touch and contact-separate on the step it stops. Per step, separates come first, then begins, each
// in pair order: by the creation order of the first body, then of the second (the earlier-created
// body is body A).
//
// A pair whose body stops taking part (disabled, tag cleared, detached, or its node out of the tree)
// is forgotten without a separate event: the handlers of the game only care about bodies that are
// still on the map, and a separate for an object just removed would bring it back into their books.
// If that body takes part again while still overlapping, the pair begins again. Handlers may remove
// nodes or bodies; events still due for a removed body are then skipped.

#include <memory>

namespace engine {

class Node;

// Finds which bodies touch and tells the contact listeners.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Tests the enabled bodies under `scene` and raises contact-begin / contact-separate events.
    void step(Node& scene);
    // Forgets which pairs are touching, without events (tests reset the director with it).
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
