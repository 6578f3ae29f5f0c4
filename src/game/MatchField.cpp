/*
 * Builds a match layer's background and its miners, giving each miner the hook, claw sprite and
 * rope that it then moves itself.
 */
#include "game/MatchField.h"

#include "core/ResourceManager.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace matchField {
namespace {

const engine::Vec2 kCentre{640, 384}; // design points
constexpr engine::Color3B kRopeColour{12, 26, 31};
constexpr int kRopeWidth = 3; // points

} // namespace

void addBackground(engine::Node& layer) {
    auto background = engine::Sprite::createWithTexture(
        ResourceManager::getInstance().getTexture("drawable/textures/bg-game.jpg"));
    background->setPosition(kCentre);
    layer.addChild(background, kBackgroundDepth);
}

engine::RefPtr<Miner> addMiner(engine::Node& layer, const MinerSeat& seat) {
    auto hook = Hook::create(std::string(seat.hookName), seat.hookKind);
    // Must come before Miner::create, which reads the hook's position as the rest point that shots
    // start from and return to.
    hook->setPosition(seat.hookRest);
    layer.addChild(hook, kTopDepth);
    auto hookSprite = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame("hookr"));
    hookSprite->setAnchorPoint({0.5f, 1.0f});
    layer.addChild(hookSprite, kFieldDepth);
    auto rope = Rope::create(kRopeColour, kRopeWidth);
    layer.addChild(rope, kFieldDepth);
    auto miner = Miner::create(hook, hookSprite, rope, seat.side);
    miner->setPosition(seat.position);
    layer.addChild(miner, kFieldDepth);
    // Comes after the miner is placed and added: the displays' holder takes its position from the
    // miner's once, and does not follow later moves.
    miner->liftCatchDisplays(layer, kCatchDisplayDepth);
    return miner;
}

} // namespace matchField
