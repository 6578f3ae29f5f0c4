#include "ui/HomeLayer.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/ResourceManager.h"
#include "core/SettingsKeys.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Label.h"
#include "net/HttpUtils.h"
#include "scene/MainScene.h"
#include "ui/AlertMark.h"
#include "ui/GameButton.h"
#include "ui/OpenPage.h"

namespace {

constexpr const char* kBackground = "drawable/textures/bg-menu.jpg";
constexpr const char* kMusic = "raw/mu-room.mp3";

constexpr const char* kGiftTraceName = "Gift";

constexpr int kBackDepth = 0, kFrontDepth = 1;
constexpr float kToastSeconds = 2.0f;

constexpr engine::Vec2 kScreenCentre{640, 384};
constexpr float kVersionFontSize = 35;
constexpr engine::Vec2 kVersionBottomRight{1260, 10};
constexpr float kProfileFontSize = 30;
constexpr engine::Vec2 kProfileBottomRight{1260, 52}; // just above the version

constexpr float kLogoBobSeconds = 1.0f; // each way
constexpr float kLogoBobDrop = 20;      // design points

// Buttons: anchor and position in design points (the menu sits at the origin).
constexpr engine::Vec2 kCentre{0.5f, 0.5f}, kBottomLeft{0, 0}, kBottomRight{1, 0};
constexpr engine::Vec2 kPlayPosition{640, 230};
constexpr engine::Vec2 kPracticePosition{640, 100};
constexpr engine::Vec2 kSocialPosition{25, 660};
constexpr engine::Vec2 kSoundPosition{1255, 660};
constexpr engine::Vec2 kSettingsPosition{1255, 540}; // under the sound switch
constexpr engine::Vec2 kGiftPosition{25, 400};
constexpr engine::Vec2 kRankPosition{25, 280};
constexpr engine::Vec2 kMorePosition{25, 160};
constexpr engine::Vec2 kMailPosition{25, 40};

constexpr float kPracticeFontSize = 40;
constexpr engine::Color3B kPracticeTextColour{107, 66, 25};
constexpr engine::Vec2 kPracticeTextBottomLeft{72, 28}; // inside the button
// The play button's word, right of its arrow: its glyphs' middle, and the room it has (points inside
// the button).
constexpr engine::Vec2 kPlayWordMiddle{192, 68};
constexpr float kPlayWordWidth = 200, kPlayFontSize = 54;
constexpr engine::Color3B kPlayTextColour{255, 248, 226};
constexpr engine::Color4B kPlayTextOutline{44, 24, 12, 217};
constexpr int kPlayTextOutlineWidth = 3;
constexpr float kPracticeTextRightMargin = 20;          // longer captions are narrowed to keep it

constexpr float kGiftMarkScale = 0.8f;
constexpr float kGiftMarkInset = 10;          // from the button's top right corner, design points
constexpr float kGiftMarkBlinkSeconds = 1.0f; // each way

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

// Frames are named with their ".png", as the sprite sheets register them.
engine::SpriteFrame* frameNamed(const char* name) {
    return engine::Director::getInstance().getSpriteFrameCache().getSpriteFrameByName(name);
}

} // namespace

engine::RefPtr<HomeLayer> HomeLayer::create() {
    auto layer = engine::make<HomeLayer>();
    layer->initialize();
    return layer;
}

HomeLayer::HomeLayer() : BaseLayer(ScreenName::Home) {}

void HomeLayer::initialize() {
    addBackground();
    addTitle();
    addButtons();
    // Has to follow addButtons(), which creates the mark this call switches.
    showGiftAlert(DataHolder::hasGift);
    // Hidden before the first show(), which returns at once on a visible layer and would then
    // start no music, enable no menu and leave the sound toggle unset.
    setVisible(false);
}

void HomeLayer::addBackground() {
    auto background =
        engine::Sprite::createWithTexture(ResourceManager::getInstance().getTexture(kBackground));
    background->setPosition(kScreenCentre);
    addChild(background, kBackDepth);
    engine::SpriteFrame* fly = frameNamed("fly.png");
    fireflies.reserve(kFireFlyCount);
    // Each firefly shares the background's depth and is added after it, which keeps it in front of
    // the picture but below the title and the buttons. create() already draws a first flight from
    // the shared random source, so changing the count shifts every later draw.
    for (int i = 0; i < kFireFlyCount; ++i) {
        auto firefly = FireFly::create(fly);
        addChild(firefly, kBackDepth);
        fireflies.push_back(firefly);
    }
}

// A second game on the same data folder plays under a profile of its own: its name tells the two
// windows apart.
void HomeLayer::addProfileName() {
    if (GameConfig::profileName.empty()) return;
    auto profile = engine::Label::createWithTTF(LanguageManager::getString("txt_profile") + " " + GameConfig::profileName,
                                                ResourceManager::kFont, kProfileFontSize);
    profile->setColor(engine::Color3B::white());
    profile->setAnchorPoint({1, 0});
    profile->setPosition(kProfileBottomRight);
    addChild(profile, kFrontDepth);
    profileLabel = profile.get();
}

void HomeLayer::addTitle() {
    auto version = engine::Label::createWithTTF(LanguageManager::getString("txt_version") + " : " OREMARSH_VERSION,
                                                ResourceManager::kFont, kVersionFontSize);
    version->setColor(engine::Color3B::white());
    version->setAnchorPoint({1, 0});
    version->setPosition(kVersionBottomRight);
    addChild(version, kFrontDepth);
    addProfileName();

    auto title = engine::Sprite::createWithSpriteFrameName("logo.png");
    title->setAnchorPoint({0.5f, 0});
    title->setPosition(kLogoPosition);
    addChild(title, kFrontDepth);
    logo = title.get();
}

void HomeLayer::addButtons() {
    auto buttons = engine::Menu::create();
    buttons->setPosition(0, 0);
    buttons->setEnabled(false);
    addChild(buttons, kFrontDepth);
    menu = buttons.get();

    addPlayCaption(*addButton("bt-play.png", kCentre, kPlayPosition, &HomeLayer::onPlay));
    addPracticeCaption(*addButton("bt-practice.png", kCentre, kPracticePosition, &HomeLayer::onPractice));
    addButton("bt-face.png", kBottomLeft, kSocialPosition, &HomeLayer::onSocial);

    auto toggle = engine::MenuItemToggle::create(
        [this](engine::Ref*) { onSound(); },
        {createGameButton("bt-sound-o.png"), createGameButton("bt-sound-f.png")});
    toggle->setAnchorPoint(kBottomRight);
    toggle->setPosition(kSoundPosition);
    menu->addChild(toggle);
    soundToggle = toggle.get();

    addButton("bt-settings.png", kBottomRight, kSettingsPosition, &HomeLayer::onSettings);

    auto gift = addButton("bt-gift.png", kBottomLeft, kGiftPosition, &HomeLayer::onGift);
    gift->setVisible(false);
    addGiftMark(*gift);
    giftButton = gift.get();

    addButton("bt-rank.png", kBottomLeft, kRankPosition, &HomeLayer::onLeaderboard);
    addButton("bt-more.png", kBottomLeft, kMorePosition, &HomeLayer::onMoreGames);
    addButton("bt-mail.png", kBottomLeft, kMailPosition, &HomeLayer::onMail);
}

// Every button plays the click before its action.
engine::RefPtr<engine::MenuItemImage> HomeLayer::addButton(const std::string& frame, engine::Vec2 anchor,
                                                           engine::Vec2 position,
                                                           void (HomeLayer::*action)()) {
    // The lambda holds a plain `this`: the button sits below this layer in the scene tree, and an
    // owning pointer here would keep the layer alive in a circle.
    auto button = createGameButton(frame, [this, action](engine::Ref*) {
        click();
        (this->*action)();
    });
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    menu->addChild(button);
    return button;
}

void HomeLayer::addPlayCaption(engine::MenuItemImage& button) {
    auto caption = engine::Label::createWithTTF(LanguageManager::getString("bt_play"), ResourceManager::kFont,
                                                kPlayFontSize);
    caption->setTextColor({kPlayTextColour, 255});
    caption->enableOutline(kPlayTextOutline, kPlayTextOutlineWidth);
    caption->setAnchorOnInk({0.5f, 0.5f});
    caption->setPosition(kPlayWordMiddle);
    caption->scaleToFitWidth(kPlayWordWidth);
    button.addChild(caption);
}

void HomeLayer::addPracticeCaption(engine::MenuItemImage& button) {
    auto caption = engine::Label::createWithTTF(LanguageManager::getString("bt_practice"),
                                                ResourceManager::kFont, kPracticeFontSize);
    caption->setColor(kPracticeTextColour);
    caption->setAnchorPoint({0, 0});
    caption->setPosition(kPracticeTextBottomLeft);
    // The caption may use what is left between its start and the right margin: in a button 300
    // wide, 300 - 72 - 20 = 208.
    caption->scaleToFitWidth(button.getContentSize().width - kPracticeTextBottomLeft.x - kPracticeTextRightMargin);
    button.addChild(caption);
}

void HomeLayer::addGiftMark(engine::MenuItemImage& button) {
    auto mark = engine::Sprite::createWithSpriteFrameName("ic-alert.png");
    mark->setScale(kGiftMarkScale);
    const engine::Size size = button.getContentSize();
    // Measured from the button's bottom left corner: on a button of 100 by 80 the mark is centred
    // at (90, 70).
    mark->setPosition(size.width - kGiftMarkInset, size.height - kGiftMarkInset);
    button.addChild(mark);
    giftAlert = mark.get();
}

// --- showing and hiding ---

void HomeLayer::show(float) {
    if (isVisible()) return;
    AudioManager::playMusic(kMusic, 1.0f, true);
    makeCurrent();
    enable();
    soundToggle->setSelectedIndex(AudioManager::SOUND_ENABLE ? 0 : 1);
    startLogo();
    showFilies(true);
    setVisible(true);
    offerHelpOnce();
}

// The first start opens the how-to-play pages; they mark themselves seen when they open.
void HomeLayer::offerHelpOnce() {
    if (!engine::Settings::getInstance().getBoolForKey(settings::kHelpSeen, false))
        scene().showDialog(DialogType::Help);
}

void HomeLayer::hide(float) {
    if (!isVisible()) return;
    disable();
    logo->stopAllActions();
    showFilies(false);
    setVisible(false);
}

void HomeLayer::enable() {
    menu->setEnabled(true);
}

void HomeLayer::disable() {
    // Only the menu stops answering; the logo and the fireflies keep moving until hide().
    menu->setEnabled(false);
}

void HomeLayer::startLogo() {
    using namespace engine;
    // The bob is made of relative moves, 20 down and 20 up in two seconds, so it returns to
    // wherever it began. Stopped halfway, say 12 down, the logo would bob around that lower place
    // from then on; hence the reset to its fixed position first.
    logo->stopAllActions();
    logo->setPosition(kLogoPosition);
    logo->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(kLogoBobSeconds, {0, -kLogoBobDrop}),
                                                MoveBy::create(kLogoBobSeconds, {0, kLogoBobDrop})})));
}

void HomeLayer::showFilies(bool fly) {
    for (const auto& firefly : fireflies) {
        // Also removes the step that chains one flight to the next, so a hidden firefly stays
        // still. On showing, fly() draws a new scale, start and path instead of resuming the old
        // flight.
        firefly->stopAllActions();
        if (!fly) continue;
        // The blink starts again too: stopping left it wherever it was, possibly faded out.
        firefly->blink();
        firefly->fly();
    }
}

void HomeLayer::showGiftAlert(bool on) {
    showAlertMark(*giftAlert, on, kGiftMarkBlinkSeconds);
}

bool HomeLayer::isGiftAlertOn() const {
    return giftAlert->isVisible();
}

// --- the back key ---

void HomeLayer::onKeyBackReleased() {
    MainScene& main = scene();
    // An open dialog takes the key: it is closed without a click, an ad or a further question.
    if (main.isShowDialog()) {
        main.closeAllWidgets();
        return;
    }
    click();
    Natives::showIntertitialByChance();
    // -1 (the player has rated) is below the threshold too: the exit question for good.
    main.showDialog(DataHolder::_countRate < kLaunchesBeforeRate ? DialogType::Exit : DialogType::Rate);
}

// --- the buttons (each after its click) ---

void HomeLayer::onPlay() {
    scene().showDialog(DialogType::Login);
}

void HomeLayer::onPractice() {
    scene().showLayer(ScreenName::PracticeShop);
}

void HomeLayer::onSettings() {
    scene().showDialog(DialogType::Settings);
}

void HomeLayer::onSocial() {
    openPage(GameConfig::socialPageUrl);
}

void HomeLayer::onMoreGames() {
    openPage(GameConfig::moreGamesUrl);
}

// The subject is percent-encoded as a query value, as a mailto address wants it.
void HomeLayer::onMail() {
    openPage("mailto:" + GameConfig::supportMail + "?subject=" + HttpUtils::encodeQueryValue(kMailSubject),
             GameConfig::supportMail);
}

// The answer is routed by the main scene's web client; offline it is "no response" at once.
void HomeLayer::onLeaderboard() {
    scene().submitHttp(engine::HttpMethod::Get, HttpUtils::Type::TopPlayers,
                       HttpUtils::apiAddress(HttpUtils::kClientPath), {},
                       HttpUtils::topPlayersQuery(DataHolder::_userName.get()));
}

void HomeLayer::onGift() {
    if (DataHolder::gift_url.empty()) {
        scene().showToast(LanguageManager::getString("txt_no_gift_avaiable"), kToastSeconds);
        return;
    }
    Natives::traceButton(kGiftTraceName);
    if (DataHolder::hasGift) {
        DataHolder::hasGift = false;
        engine::Settings::getInstance().setBoolForKey(settings::kHasGift, false);
    }
    showGiftAlert(false);
    openPage(DataHolder::gift_url);
}

// The click comes first, while the old setting holds: heard when sound goes off, not when it comes on.
// The toggle has already stepped to its next state, which matches the new setting.
void HomeLayer::onSound() {
    click();
    AudioManager::toggleSound();
}
