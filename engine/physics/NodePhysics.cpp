// The physics member of Node: attaching the one box body a node may carry.

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Node.h"

namespace engine {

void Node::setPhysicsBody(const RefPtr<PhysicsBody>& body) {
    if (body == physicsBody_.get()) return;
    RefPtr<PhysicsBody> previous = physicsBody_; // held until both sides agree
    if (previous) previous->node_ = nullptr;
    if (body && body->node_) body->node_->physicsBody_.reset(); // a body belongs to one node at a time
    physicsBody_ = body;
    if (body) body->node_ = this;
}

} // namespace engine
