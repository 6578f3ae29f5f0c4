#include "game/Bomb.h"

#include "core/ResourceManager.h"

engine::RefPtr<Bomb> Bomb::create(engine::Vec2 position) {
    auto bomb = engine::make<Bomb>();
    bomb->setSpriteFrame(ResourceManager::getInstance().getFrame("ic-throw-bomb"));
    bomb->setScale(kScale);
    bomb->setPosition(position);
    return bomb;
}
