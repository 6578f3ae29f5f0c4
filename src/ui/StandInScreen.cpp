/*
 * Provides a screen with only a background picture and looping music, built hidden by its
 * constructor; show and hide do nothing when it is already in the wanted state.
 */
#include "ui/StandInScreen.h"

#include "core/AudioManager.h"
#include "core/ResourceManager.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

StandInScreen::StandInScreen(ScreenName screen, std::string backgroundTexture, std::string music)
    : BaseLayer(screen), music_(std::move(music)) {
    auto background =
        engine::Sprite::createWithTexture(ResourceManager::getInstance().getTexture(backgroundTexture));
    background->setPosition(640, 384);
    // The negative depth keeps the picture behind children added at 0 or above.
    addChild(background, -1);
    setVisible(false);
}

void StandInScreen::show(float) {
    if (isVisible()) return;
    AudioManager::playMusic(music_, 1.0f, true);
    makeCurrent();
    enable();
    setVisible(true);
}

void StandInScreen::hide(float) {
    if (!isVisible()) return;
    disable();
    setVisible(false);
}
