// Laze: the aiming laser, an invisible shot-line box (see Laze.h).

#include "game/Laze.h"

#include "engine/physics/PhysicsBody.h"
#include "game/PhysicsKind.h"

engine::RefPtr<Laze> Laze::create(float width) {
    auto laze = engine::make<Laze>();
    const engine::Size size(width, kLength);
    laze->setContentSize(size);
    laze->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    laze->setOpacity(0);
    auto body = engine::PhysicsBody::createBox(size);
    body->setTag(physicsTag(PhysicsKind::Laser));
    body->setName(std::string(kLaserBodyName));
    laze->setPhysicsBody(body);
    return laze;
}

void Laze::setRootPosition(engine::Vec2 point) {
    root_ = point;
    setPosition(point);
}

// Turned about its top edge, the box spans y 768 to 2048. root_ is left alone, so resetPosition()
// brings the box back there, but the turn stays until the rotation is set again.
void Laze::inviPosition() {
    setRotation(kOffFieldTurn);
    setPositionY(kOffFieldY);
}
