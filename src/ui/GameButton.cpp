#include "ui/GameButton.h"

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/scene/Label.h"


namespace {

struct Caption {
    const char* frame;
    const char* key;
};
// The tiles the sprite sheet draws with room for a word under the pictogram.
constexpr Caption kCaptions[] = {
    {"bt-find.png", "bt_find"},     {"bt-replay.png", "bt_replay"},       {"bt-resume.png", "bt_resume"},
    {"bt-next.png", "bt_next"},     {"bt-leave.png", "bt_leave"},         {"bt-surrender.png", "bt_surrender"},
    {"bt-share.png", "bt_share"},   {"bt-rate.png", "bt_rate"},
};
// Where the sheet leaves that room: the word's middle this share of the tile's height up from its
// bottom, at most this share of its width wide.
constexpr float kCaptionRise = 0.256f, kCaptionWidth = 0.88f;
constexpr float kCaptionFontSize = 17;
constexpr engine::Color3B kCaptionColour{255, 248, 226};
constexpr engine::Color4B kCaptionOutline{44, 24, 12, 217};
constexpr int kCaptionOutlineWidth = 2;

void addCaption(engine::MenuItemImage& button, const char* key) {
    const engine::Size size = button.getContentSize();
    auto word = engine::Label::createWithTTF(LanguageManager::getString(key), ResourceManager::kFont, kCaptionFontSize);
    word->setTextColor({kCaptionColour, 255});
    word->enableOutline(kCaptionOutline, kCaptionOutlineWidth);
    word->setAnchorOnInk({0.5f, 0.5f});
    word->setPosition(size.width / 2, size.height * kCaptionRise);
    word->scaleToFitWidth(size.width * kCaptionWidth);
    button.addChild(word);
}

} // namespace

const char* captionKeyOf(const std::string& frameName) {
    for (const Caption& caption : kCaptions)
        if (frameName == caption.frame) return caption.key;
    return nullptr;
}

engine::RefPtr<engine::MenuItemImage> createGameButton(const std::string& frameName, engine::MenuCallback callback) {
    auto button = engine::MenuItemImage::createWithSpriteFrameName(frameName, kButtonPressedTint, std::move(callback));
    if (const char* key = captionKeyOf(frameName); key && button) addCaption(*button, key);
    return button;
}
