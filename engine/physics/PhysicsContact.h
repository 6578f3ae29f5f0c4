#pragma once
// PhysicsContact: the two bodies of one contact event, the earlier-created body first.
//
// The event data is transient: it is valid only during the callback. The bodies and their nodes are
// kept alive for the whole physics step, so a handler may remove either node from the tree.
// Main thread only.

namespace engine {

class PhysicsBody;

// One pair of bodies that began or stopped touching.
class PhysicsContact {
public:
    PhysicsContact(PhysicsBody& a, PhysicsBody& b) : a_(&a), b_(&b) {}

    PhysicsBody* getBodyA() const { return a_; }
    PhysicsBody* getBodyB() const { return b_; }

private:
    PhysicsBody* a_; // not owned
    PhysicsBody* b_; // not owned
};

} // namespace engine
