/*
 * Works out what a TNT blast takes and, separately, shows the blast; the two parts share no state.
 * The selection measures centre distances and returns ids without changing any object, while the
 * effect looks after its own removal once started.
 */
#include "game/Explosion.h"

#include "common/game/MatchRules.h"
#include "core/AudioManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/scene/SkeletonAnimation.h"

#include <cmath>

float getObjsRange(const Obj& a, const Obj& b) {
    const double dx = double(a.getPosition().x) - double(b.getPosition().x);
    const double dy = double(a.getPosition().y) - double(b.getPosition().y);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

std::vector<std::string> objIdsEffectByTNT(const std::vector<engine::RefPtr<Obj>>& objects, const Obj& tnt) {
    std::vector<std::string> ids{tnt.getId()};
    for (const auto& obj : objects) {
        // The TNT is already first in the list and lies at distance 0 from itself, so without the
        // pointer test its id would appear twice.
        if (obj.get() == &tnt || obj->isCatched()) continue;
        // The limit is inclusive: an object 120 across and 160 down is exactly 200 away and is
        // taken.
        if (getObjsRange(*obj, tnt) <= kTntReach) ids.push_back(obj->getId());
    }
    return ids;
}

void createExplodeEffect(engine::Node& layer, engine::Vec2 position) {
    AudioManager::playSound(kExplodeSound, 1.0f, false);
    auto effect = engine::SkeletonAnimation::createWithJsonFile("drawable/skel/explode.json",
                                                                "drawable/skel/explode.atlas");
    layer.addChild(effect, kBlastEffectDepth);
    effect->setAnimation(0, "explode", false);
    effect->setPosition(position);
    engine::Node* shown = effect.get(); // kept alive by its running action
    // The wait runs on the effect, not on the layer, and the removal comes second in the sequence,
    // so the picture stays for the full delay.
    effect->runAction(
        engine::Sequence::create({engine::DelayTime::create(kBlastEffectSeconds),
                                  engine::CallFunc::create([shown] { shown->removeFromParent(); })}));
}
