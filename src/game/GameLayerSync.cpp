// The parts of the online match that keep the shared map alike on both devices: the map event, the
// contact handler (the laser's list, and a hook taking only what the server gave its seat), the TNT
// table sent at the start, the TNT blasts, and the objects-left resync. Main thread only.
#include "game/GameLayer.h"

#include "core/AudioManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/physics/PhysicsBody.h"
#include "game/Explosion.h"
#include "common/game/ObjKinds.h"
#include "net/SocketClient.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

bool isTNT(const Obj& object) {
    return object.isType(std::string(1, char(ObjType::TNT)));
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// True when the two bodies are a map object and a body of kind `other`, in either order.
bool isObjectAnd(const engine::PhysicsBody& a, const engine::PhysicsBody& b, PhysicsKind other) {
    const int object = physicsTag(PhysicsKind::Object), tag = physicsTag(other);
    return (a.getTag() == object && b.getTag() == tag) || (a.getTag() == tag && b.getTag() == object);
}

} // namespace

// --- the map ---

void GameLayer::doSaveMapData(const std::vector<std::string>& entries) {
    map_.saveMapData(entries);
}

std::string GameLayer::getIdFromCollision(const std::string& nameA, const std::string& nameB) {
    const bool aIsOurs = nameA == kLaserBodyName || nameA == kFirstHookName || nameA == kSecondHookName;
    return aIsOurs ? nameB : nameA;
}

float GameLayer::getCatchedObjDistance(const std::string& id) const {
    const Obj* object = map_.getObject(id);
    if (!object) return -1.0f;
    const engine::Vec2 root = laser_->getRootPosition(), at = object->getPosition();
    const double dx = double(at.x) - double(root.x), dy = double(at.y) - double(root.y);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// --- contacts ---

// Always answers "do not collide": bodies here only report contacts.
bool GameLayer::onContactBegin(engine::PhysicsContact& contact) {
    if (!running) return false;
    const engine::PhysicsBody& a = *contact.getBodyA();
    const engine::PhysicsBody& b = *contact.getBodyB();
    if (isObjectAnd(a, b, PhysicsKind::Laser)) {
        const std::string id = getIdFromCollision(a.getName(), b.getName());
        const Obj* object = map_.getObject(id);
        if (object && !object->isCatched()) catchedObjs.push_back({id, getCatchedObjDistance(id)});
    } else if (isObjectAnd(a, b, PhysicsKind::FirstHook)) {
        if (miners_[0]->isState(Miner::State::SHOOT)) catchStep(0, a, b);
    } else if (isObjectAnd(a, b, PhysicsKind::SecondHook)) {
        if (miners_[1]->isState(Miner::State::SHOOT)) catchStep(1, a, b);
    }
    return false;
}

// A hook takes only the object the server gave its seat; it passes through any other. When the own
// hook passes through a free object, the two devices may no longer agree on the map: the objects
// left are asked for at the next hook-back.
void GameLayer::catchStep(int seat, const engine::PhysicsBody& a, const engine::PhysicsBody& b) {
    Obj* object = map_.getObject(getIdFromCollision(a.getName(), b.getName()));
    if (!object) return;
    Miner& miner = *miners_[std::size_t(seat)];
    if (object->getCatcher() != seat) {
        if (isMe(seat) && !object->isCatched()) needSyncObjs = true;
        return;
    }
    if (object->isCatched() || !miner.checkCatched(object->getWeight())) return;
    if (isTNT(*object)) {
        AudioManager::playSound(kExplodeSound, 1.0f, false); // the TNT itself is not caught
        addExplodeIds(objIdsEffectByTNT(map_.getObjects(), *object));
    } else {
        showSuggestBomb(seat, *object);
        object->setCatched();
    }
    miner.setState(Miner::State::PULL);
}

// Both hooks may set off a TNT in one physics step: the two blasts' lists are merged, each id once,
// so that neither device keeps an object the server has removed.
void GameLayer::addExplodeIds(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
        if (!contains(explodeIds, id)) explodeIds.push_back(id);
}

// Each TNT among the ids shows its own blast; the server decides when the map is done.
void GameLayer::removeExploded() {
    for (const std::string& id : explodeIds) {
        const auto& objects = map_.getObjects();
        const auto found = std::find_if(objects.begin(), objects.end(), [&id](const engine::RefPtr<Obj>& obj) {
            return obj->getId() == id && !obj->isMarked();
        });
        if (found == objects.end()) continue;
        if (isTNT(**found)) createExplodeEffect(*this, (*found)->getPosition());
        (*found)->setKilled(); // taken by the blast: no fading copy
        (*found)->setMarked();
    }
    explodeIds.clear();
    map_.removeMarked();
}

// --- the TNT table ---

// "j0,e1,e2:j1,c3": for every TNT on the map at the start, the objects its blast would take, without
// any TNT but the group's own (other TNT in reach are left out of a group).
void GameLayer::scanTNTs() {
    tntObjs.clear();
    tntReachIds.clear();
    for (const auto& obj : map_.getObjects())
        if (isTNT(*obj)) tntObjs.push_back(obj);
    std::string table;
    for (const auto& tnt : tntObjs) {
        tntReachIds = objIdsEffectByTNT(map_.getObjects(), *tnt);
        table += tnt->getId();
        table += ',';
        for (const std::string& id : tntReachIds) {
            if (id.find('j') != std::string::npos) continue;
            table += id;
            table += ',';
        }
        table.back() = ':';
    }
    if (table.empty()) return;
    table.pop_back();
    SocketClient::getInstance()->scanTNTs(table);
}

// --- the objects-left resync ---

// Only free local objects missing from the server's list go; ids unknown here are ignored, and an
// empty list removes nothing. The server lists its objects in map order, so each local object is
// usually the next one on the list; only one that is not is searched for, in a sorted copy made the
// first time one is needed.
void GameLayer::doCheckCurrentObjsLeft(TextList ids) {
    leftIds = std::move(ids);
    if (leftIds.empty()) return;
    std::size_t next = 0;
    std::vector<std::string_view> sorted;
    const auto listed = [&](std::string_view id) {
        if (next < leftIds.size() && leftIds[next] == id) {
            ++next;
            return true;
        }
        if (sorted.empty()) {
            for (std::size_t i = 0; i < leftIds.size(); ++i) sorted.push_back(leftIds[i]);
            std::sort(sorted.begin(), sorted.end());
        }
        return std::binary_search(sorted.begin(), sorted.end(), id);
    };
    for (const auto& obj : map_.getObjects())
        if (!listed(obj->getId()) && !obj->isCatched() && !obj->isMarked()) obj->setMarked();
}

// The object the server no longer has fades out where it was, rather than vanishing.
void GameLayer::leaveFadingCopy(const Obj& object) {
    auto copy = Obj::create(object.getId(), object.getPosition(), false);
    if (!copy) return;
    addChild(copy, MapObjects::kObjectDepth);
    engine::Node* fading = copy.get(); // kept alive by its running action
    copy->runAction(engine::Sequence::create({engine::FadeOut::create(kFadeSeconds),
                                              engine::CallFunc::create([fading] { fading->removeFromParent(); })}));
}
