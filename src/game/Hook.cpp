/*
 * Builds the hook sprite from one picture and gives it a box body whose tag and name identify it
 * in contacts.
 */
#include "game/Hook.h"

#include "core/ResourceManager.h"
#include "engine/physics/PhysicsBody.h"

engine::RefPtr<Hook> Hook::create(const std::string& name, PhysicsKind kind) {
    auto hook = engine::make<Hook>();
    hook->setSpriteFrame(ResourceManager::getInstance().getFrame("hookl"));
    hook->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The frame is set before this because the box takes its size from the sprite.
    auto body = engine::PhysicsBody::createBox(hook->getContentSize());
    body->setTag(physicsTag(kind));
    body->setName(name);
    hook->setPhysicsBody(body);
    return hook;
}
