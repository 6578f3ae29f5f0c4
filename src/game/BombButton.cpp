/*
 * Assembles the bomb button with a count label and a hint animation as its children, so adding or
 * moving the button takes both along. The returned struct keeps a handle to each part for later
 * updates.
 */
#include "game/BombButton.h"

#include "core/AudioManager.h"
#include "core/ResourceManager.h"
#include "ui/GameButton.h"

BombButton BombButton::create(engine::MenuCallback onPress) {
    BombButton bomb;
    bomb.button = createGameButton("bt-bomb.png", std::move(onPress));
    // The anchor is the top right corner, so kTopRight holds whatever the picture's size.
    bomb.button->setAnchorPoint({1, 1});
    bomb.button->setPosition(kTopRight);

    // The question marks stand until the first showCount; a count of 3 then reads "x3".
    bomb.count = engine::Label::createWithTTF("???", ResourceManager::kFont, kCountSize);
    bomb.count->setColor(engine::Color3B::white());
    bomb.count->setAnchorPoint({0, 0});
    bomb.count->setPosition(kCountBottomLeft);
    bomb.button->addChild(bomb.count);

    bomb.hint = engine::SkeletonAnimation::createWithJsonFile("drawable/skel/suggest.json",
                                                              "drawable/skel/suggest.atlas");
    // A child is placed in its parent's coordinates, so half the button's size is its centre: 100
    // by 80 gives (50, 40).
    const engine::Size size = bomb.button->getContentSize();
    bomb.hint->setAnchorPoint({0.5f, 0.5f});
    bomb.hint->setPosition(size.width / 2, size.height / 2);
    bomb.hint->setAnimation(0, "suggest", false);
    bomb.button->addChild(bomb.hint);
    return bomb;
}

void BombButton::showCount(int bombs) const {
    count->setString("x" + std::to_string(bombs));
}

void BombButton::playHint() const {
    AudioManager::playSound(kItemSelectSound, 1.0f, false);
    // Reusing track 0 restarts the hint instead of layering a second one over a run still playing;
    // false plays it once.
    hint->setAnimation(0, "suggest", false);
}
