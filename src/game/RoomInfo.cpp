#include "game/RoomInfo.h"

#include "core/AudioManager.h"
#include "core/ResourceManager.h"
#include "game/FrameClock.h"

#include <charconv>
#include <string>

namespace {

constexpr float kCaptionSize = 30.0f;
constexpr float kClockSize = 50.0f;
constexpr float kCaptionFromTop = 25.0f; // points
constexpr float kClockFromBottom = 25.0f;
constexpr int kOutlineWidth = 2;
constexpr engine::Color3B kCaptionColour{194, 72, 67};
constexpr engine::Color4B kCaptionOutline{167, 67, 42, 255};
constexpr engine::Color3B kClockColour{56, 29, 10};
constexpr engine::Color3B kWarningColour{221, 27, 28};
constexpr const char* kTickSound = "raw/so-timing.mp3";

} // namespace

engine::RefPtr<RoomInfo> RoomInfo::create() {
    auto info = engine::make<RoomInfo>();
    info->initialize();
    return info;
}

void RoomInfo::initialize() {
    setSpriteFrame(ResourceManager::getInstance().getFrame("holder-room"));
    const engine::Size panel = getContentSize();

    caption_ = engine::Label::createWithTTF("???", ResourceManager::kFont, kCaptionSize);
    caption_->setColor(kCaptionColour);
    caption_->enableOutline(kCaptionOutline, kOutlineWidth);
    caption_->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    caption_->setPosition(panel.width / 2, panel.height - kCaptionFromTop);
    addChild(caption_);

    clock_ = engine::Label::createWithTTF("???", ResourceManager::kFont, kClockSize);
    clock_->setColor(kClockColour);
    clock_->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    clock_->setPosition(panel.width / 2, kClockFromBottom);
    addChild(clock_);
}

// "mm:ss" of a time that is not negative, the minutes with two digits at least. Built by hand: it
// runs for every clock event and every tick, and snprintf cost more than the rest of the event.
void RoomInfo::showClock(int seconds) {
    const int minutes = seconds / 60, rest = seconds % 60;
    char text[16];
    char* end = text;
    if (minutes < 10) *end++ = '0';
    end = std::to_chars(end, text + sizeof text, minutes).ptr;
    *end++ = ':';
    *end++ = char('0' + rest / 10);
    *end++ = char('0' + rest % 10);
    clock_->setString(std::string_view(text, std::size_t(end - text)));
}

void RoomInfo::setGameTime(int seconds) {
    // A negative time (a confused server) stops the clock instead of showing "-1:-5".
    if (seconds < 0) {
        secondsLeft_ = kClockStopped;
        clock_->setColor(kWarningColour);
        showClock(0);
        return;
    }
    // The server's clock mostly agrees with the one shown, whose colour then is right already.
    if (seconds == secondsLeft_) return;
    secondsLeft_ = seconds;
    clock_->setColor(seconds <= kWarningSeconds ? kWarningColour : kClockColour);
    showClock(seconds);
}

void RoomInfo::update(float dt) {
    if (secondsLeft_ == kClockStopped) return;
    tickTime_ += dt;
    if (!hasReached(tickTime_, kTickInterval)) return;
    --secondsLeft_;
    if (secondsLeft_ <= kWarningSeconds) {
        clock_->setColor(kWarningColour);
        if (secondsLeft_ > 0) AudioManager::playSound(kTickSound, 1.0f, false);
    }
    showClock(secondsLeft_ > 0 ? secondsLeft_ : 0);
    if (secondsLeft_ < 0) {
        if (onTimeUp) onTimeUp();
        secondsLeft_ = kClockStopped;
    }
    tickTime_ = 0.0f;
}
