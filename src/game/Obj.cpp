/*
 * Turns an id into a sprite with a weight and, if asked, a contact box, then lets a hook drag it.
 * update() does nothing until hangFromHook() has set a rest height. Once the hook is that high,
 * the object flags itself as killed and marked and stops moving.
 */
#include "game/Obj.h"

#include "common/game/ObjKinds.h"
#include "core/ResourceManager.h"
#include "engine/physics/PhysicsBody.h"
#include "game/PhysicsKind.h"

engine::RefPtr<Obj> Obj::create(const std::string& id, engine::Vec2 position, bool withBody) {
    // Also turns away an empty id, so the type taken below is exactly one letter.
    if (!findObjKindOfId(id)) return nullptr;
    auto obj = engine::make<Obj>();
    obj->id = id;
    obj->type = id.substr(0, 1);
    // A kind whose picture is missing still gets an (empty) sprite, and then a box of no area that
    // nothing can touch.
    obj->setSpriteFrame(obj->getResource(obj->type));
    obj->setPosition(position);
    if (withBody) {
        auto body = engine::PhysicsBody::createBox(obj->getContentSize());
        body->setTag(physicsTag(PhysicsKind::Object));
        body->setName(id);
        obj->setPhysicsBody(body);
    }
    return obj;
}

engine::SpriteFrame* Obj::getResource(const std::string& kindLetter) {
    if (kindLetter.size() != 1) return nullptr;
    const auto kind = findObjKind(kindLetter.front());
    if (!kind) return nullptr;
    weight = kind->weight;
    return ResourceManager::getInstance().getFrame(std::string(kind->frame), "png");
}

void Obj::hangFromHook(float shotAngle, float restHeight) {
    setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    setRotation(shotAngle);
    follow(restHeight);
    setPulled();
}

void Obj::update(engine::Vec2 hookPoint) {
    if (followY == kNotFollowing) return;
    // With a rest height of 500, a hook at 499 puts the object's top at 479; at 500 the pull ends.
    if (hookPoint.y >= followY) {
        setKilled();
        setMarked();
        return;
    }
    setPosition(hookPoint.x, hookPoint.y - followOffset);
}

bool Obj::isStone() const {
    return isType(std::string(1, char(ObjType::STONE_BIG))) ||
           isType(std::string(1, char(ObjType::STONE_SMALL)));
}
