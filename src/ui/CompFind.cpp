// CompFind: the room's versus mark and matchmaking animation (see CompFind.h).

#include "ui/CompFind.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "ui/FrameSprite.h"

namespace {

constexpr float kFindingSize = 45;
constexpr float kWholeTurn = 360; // degrees

} // namespace

engine::RefPtr<CompFind> CompFind::create() {
    auto mark = engine::make<CompFind>();
    mark->initialize();
    return mark;
}

void CompFind::initialize() {
    // The frame is set first because the sprite takes its size from it, and the centre computed
    // next from that size places both rings and the text.
    setSpriteFrame(ResourceManager::getInstance().getFrame("ic-vs"));
    const engine::Vec2 centre{getContentSize().width / 2, getContentSize().height / 2};
    redCircle = frameSprite("red-circle");
    blueCircle = frameSprite("blue-circle");
    findingLabel = engine::Label::createWithTTF(LanguageManager::getString("txt_finding"), ResourceManager::kFont,
                                                kFindingSize, {}, engine::TextHAlignment::Center);
    findingLabel->setColor(engine::Color3B::white());
    for (engine::Node* child : parts()) {
        child->setPosition(centre);
        addChild(child);
    }
    // stop() reaches through all three child references, so it can run only once they have been
    // made.
    stop();
}

std::array<engine::Node*, 3> CompFind::parts() const {
    return {redCircle.get(), blueCircle.get(), findingLabel.get()};
}

void CompFind::run() {
    using namespace engine;
    // Clears the actions of an earlier run, so a repeated call does not stack a second set. It
    // also restores full opacity, so it has to come before setOpacity(0).
    stop();
    setOpacity(0);
    for (Node* child : parts())
        child->setVisible(true);
    redCircle->runAction(RepeatForever::create(RotateBy::create(kRedTurnSeconds, kWholeTurn)));
    // The negative angle turns this ring against the red one, at 90 degrees a second to the red's
    // 120.
    blueCircle->runAction(RepeatForever::create(RotateBy::create(kBlueTurnSeconds, -kWholeTurn)));
    findingLabel->runAction(RepeatForever::create(
        Sequence::create({FadeTo::create(kPulseSeconds, kPulseOpacity), FadeTo::create(kPulseSeconds, 255)})));
}

void CompFind::stop() {
    for (engine::Node* child : parts()) {
        child->stopAllActions();
        child->setVisible(false);
    }
    // The pulse may have been cut off anywhere between 76 and 255.
    findingLabel->setOpacity(255);
    setOpacity(255);
}
