#pragma once
// The sprite of one frame of the loaded sheets. Main thread only.

#include "core/ResourceManager.h"
#include "engine/scene/Sprite.h"

inline engine::RefPtr<engine::Sprite> frameSprite(const std::string& frame) {
    return engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(frame));
}
