/*
 * Shows one player's name and score on a picture panel, drawing both from its own copy of the
 * record. create() runs initialize() before handing the panel out, so both labels exist when
 * pushData() or updateScore() arrive. Those two change the copy first and then call show(), which
 * puts it on the labels.
 */
#include "game/MinerInfo.h"

#include "core/ResourceManager.h"

#include <string>

namespace {

constexpr float kScoreSize = 35.0f;
constexpr float kNameSize = 25.0f;
constexpr float kScoreFromTop = 27.0f; // points
constexpr float kNameFromBottom = 15.0f;
constexpr engine::Color3B kScoreColour{255, 224, 12};
constexpr const char* kPanelFrames[] = {"holder-info-1", "holder-info-2"};

} // namespace

engine::RefPtr<MinerInfo> MinerInfo::create() {
    auto info = engine::make<MinerInfo>();
    info->initialize();
    return info;
}

void MinerInfo::initialize() {
    setSpriteFrame(ResourceManager::getInstance().getFrame(kPanelFrames[0]));
    const engine::Size panel = getContentSize();

    score_ = engine::Label::createWithTTF("???", ResourceManager::kFont, kScoreSize);
    score_->setColor(kScoreColour);
    score_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    score_->setPosition(panel.width / 2, panel.height - kScoreFromTop);
    addChild(score_);

    name_ = engine::Label::createWithTTF("???", ResourceManager::kFont, kNameSize);
    name_->setColor(engine::Color3B::white());
    name_->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    name_->setPosition(panel.width / 2, kNameFromBottom);
    addChild(name_);
}

void MinerInfo::pushData(const MPlayer& player) {
    player_ = player;
    show();
}

void MinerInfo::updateScore(int value) {
    player_.score = value;
    show();
}

// Seven bytes of name keep full size; eight are drawn at 0.8.
void MinerInfo::show() {
    name_->setString(player_.name);
    // Bytes, not characters: a short name in a multi-byte script may already shrink.
    name_->setScale(player_.name.size() < kLongNameBytes ? 1.0f : kLongNameScale);
    score_->setString(std::to_string(player_.score));
}

// Swaps just the picture: the labels stay where initialize() put them from the first picture's
// size, so both pictures must match in size.
void MinerInfo::setPos(int side) {
    if (side < 0 || side > 1) return;
    setSpriteFrame(ResourceManager::getInstance().getFrame(kPanelFrames[side]));
}
