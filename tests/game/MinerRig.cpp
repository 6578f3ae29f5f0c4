/*
 * Puts a miner with its hook, claw sprite and rope on a layer of the fixture's scene and drives it
 * from a scheduled per-frame update, so tests advance it by running frames.
 */
#include "tests/game/MinerRig.h"

#include "core/ResourceManager.h"

void MinerRig::SetUp() {
    MatchFixture::SetUp();
    layer = engine::Node::create();
    scene().addChild(layer);
    miner = makeMiner(0);
    stepper = engine::make<FrameStepper>();
    stepper->onFrame = [this](float dt) {
        miner->update(dt);
        if (afterMiner) afterMiner();
    };
    layer->addChild(stepper);
    stepper->scheduleUpdate();
}

engine::RefPtr<Miner> MinerRig::makeMiner(int side) {
    // Overwrites the shared part fields: after a second call they refer to the newer miner's
    // parts, while miner still holds the first.
    hook = Hook::create("h1", PhysicsKind::FirstHook);
    hook->setPosition(kRest);
    hookSprite = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame("hookr"));
    rope = Rope::create({12, 26, 31}, 3);
    auto made = Miner::create(hook, hookSprite, rope, side);
    made->setPosition(710, 628);
    layer->addChild(rope, 2);
    layer->addChild(hook, 3);
    layer->addChild(hookSprite, 3);
    layer->addChild(made, 4);
    return made;
}
