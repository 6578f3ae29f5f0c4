/*
 * Builds the bomb sprite and runs its flight as one sequence, the move first and the landing
 * callback after it, so the blast waits for the full travel time.
 */
#include "game/Bomb.h"

#include "core/ResourceManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"

engine::RefPtr<Bomb> Bomb::create(engine::Vec2 position) {
    auto bomb = engine::make<Bomb>();
    bomb->setSpriteFrame(ResourceManager::getInstance().getFrame("ic-throw-bomb"));
    bomb->setScale(kScale);
    bomb->setPosition(position);
    return bomb;
}

void Bomb::throwAt(engine::Node& layer, int depth, engine::Vec2 from, engine::Vec2 to, float seconds,
                   std::function<void()> landed) {
    auto bomb = create(from);
    layer.addChild(bomb, depth);
    Bomb* flying = bomb.get(); // kept alive by its running action
    bomb->runAction(engine::Sequence::create({engine::MoveTo::create(seconds, to),
                                              engine::CallFunc::create([flying, landed = std::move(landed)] {
                                                  // `landed` runs while the bomb is still on the
                                                  // layer. The removal comes last because it can give
                                                  // up the layer's hold on the bomb.
                                                  landed();
                                                  flying->removeFromParent();
                                              })}));
}
