/*
 * Gives each new body the next serial and counts it as live until its destruction.
 */
#include "engine/physics/PhysicsBody.h"

namespace engine {

RefPtr<PhysicsBody> PhysicsBody::createBox(Size size) {
    return make<PhysicsBody>(size);
}

PhysicsBody::PhysicsBody(Size size) : size_(size), serial_(nextSerial_++) {
    ++liveCount_;
}

PhysicsBody::~PhysicsBody() {
    --liveCount_;
}

} // namespace engine
