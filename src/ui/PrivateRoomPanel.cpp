/*
 * Turns presses into server requests and shows the code that comes back. The join button and the
 * field's return key both end in onJoin and the create button in onCreate; a request clicks,
 * raises the busy indicator and then calls the socket client. No answer is awaited here: the owner
 * hands a code to showCode later. showCode and setEnabled use nodes that initialize makes, so a
 * panel must come from create.
 */
#include "ui/PrivateRoomPanel.h"

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "ui/GameButton.h"

namespace {

// Layout in the room screen's design points (the panel sits at its origin), in the free band between
// the chat button and the ready button.
const engine::Vec2 kCreateAt{170, 24};
// The caption is the button's child and shrinks with it: 58 * 0.6 gives 34.8 design points, close
// to the join caption's 36.
constexpr float kCreateScale = 0.6f;
constexpr float kCaptionSize = 58; // before the button's scale, as on the ready button
constexpr float kCaptionY = 20;
const engine::Vec2 kCodeAt{170, 120};
constexpr float kCodeSize = 40;
const engine::Size kFieldSize{250, 70};
const engine::Vec2 kFieldAt{440, 30};
constexpr float kFieldTextSize = 36, kPlaceholderSize = 28;
const engine::Vec2 kJoinAt{700, 30};
constexpr float kJoinCaptionSize = 36, kJoinCaptionY = 15; // as the chat's send button
constexpr engine::Color3B kJoinCaptionColour{107, 66, 25};
constexpr engine::Color3B kCaptionColour{255, 210, 0};
constexpr engine::Color3B kCodeColour{255, 255, 255};
constexpr engine::Color3B kFieldColour{93, 207, 234};
constexpr engine::Color3B kPlaceholderColour{128, 128, 128};

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

// A word centred on the button, `y` points above its bottom.
void addCaption(engine::MenuItemImage& button, const char* key, float size, engine::Color3B colour, float y) {
    auto caption = engine::Label::createWithTTF(text(key), ResourceManager::kFont, size);
    caption->setColor(colour);
    caption->setAnchorPoint({0.5f, 0});
    caption->setAlignment(engine::TextHAlignment::Center);
    caption->setPosition(button.getContentSize().width / 2, y);
    button.addChild(caption);
}

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

} // namespace

engine::RefPtr<PrivateRoomPanel> PrivateRoomPanel::create() {
    auto panel = engine::make<PrivateRoomPanel>();
    panel->initialize();
    return panel;
}

PrivateRoomPanel::~PrivateRoomPanel() {
    // The field knows the panel as its delegate through a bare pointer. The field is reference
    // counted, so another holder could keep it beyond the panel, and a return key would then call
    // a destroyed object. The pointer is null if addField has not run.
    if (codeField) codeField->setDelegate(nullptr);
}

void PrivateRoomPanel::initialize() {
    // The callbacks capture a bare `this`. A counted reference would close a ring (panel, button,
    // callback, panel) and the panel would never be freed.
    createButton = createGameButton("bt-blue.png", [this](engine::Ref*) { onCreate(); });
    createButton->setAnchorPoint({0, 0});
    createButton->setScale(kCreateScale);
    createButton->setPosition(kCreateAt);
    addCaption(*createButton, "bt_private", kCaptionSize, kCaptionColour, kCaptionY);

    joinButton = createGameButton("bt-send.png", [this](engine::Ref*) { onJoin(); });
    joinButton->setAnchorPoint({0, 0});
    joinButton->setPosition(kJoinAt);
    addCaption(*joinButton, "bt_join", kJoinCaptionSize, kJoinCaptionColour, kJoinCaptionY);

    menu = engine::Menu::createWithItems({createButton, joinButton});
    menu->setPosition(0, 0);
    addChild(menu);

    codeLabel = engine::Label::createWithTTF("", ResourceManager::kFont, kCodeSize);
    codeLabel->setColor(kCodeColour);
    codeLabel->setAnchorPoint({0, 0});
    codeLabel->setPosition(kCodeAt);
    codeLabel->setVisible(false);
    addChild(codeLabel);
    addField();
}

void PrivateRoomPanel::addField() {
    auto background = engine::Sprite::createWithSpriteFrameName("field-login.png");
    background->setAnchorPoint({0, 0});
    background->setPosition(kFieldAt);
    // Stretches the picture to the field's 250 by 70 whatever its own size: a frame 500 wide would
    // get a horizontal scale of 0.5.
    background->setScaleX(kFieldSize.width / background->getContentSize().width);
    background->setScaleY(kFieldSize.height / background->getContentSize().height);
    addChild(background);
    codeField = engine::EditBox::create(kFieldSize);
    codeField->setAnchorPoint({0, 0});
    codeField->setPosition(kFieldAt);
    codeField->setInputFlag(engine::EditBox::InputFlag::CapitalizeAllCharacters);
    codeField->setReturnType(engine::EditBox::ReturnType::Go);
    codeField->setFont(ResourceManager::kFont, kFieldTextSize);
    codeField->setFontColor(kFieldColour);
    codeField->setPlaceholder(text("field_code"));
    codeField->setPlaceholderFont(ResourceManager::kFont, kPlaceholderSize);
    codeField->setPlaceholderFontColor(kPlaceholderColour);
    codeField->setMaxLength(kCodeLength);
    codeField->setDelegate(this);
    addChild(codeField);
}

void PrivateRoomPanel::showCode(const std::string& code) {
    codeLabel->setString(text("txt_private_code") + " " + code);
    // For an empty code the label still holds the caption text, so hiding it is what clears the
    // display.
    codeLabel->setVisible(!code.empty());
}

void PrivateRoomPanel::setEnabled(bool enabled) {
    menu->setEnabled(enabled);
    if (!enabled) codeField->closeKeyboard();
}

void PrivateRoomPanel::onCreate() {
    click();
    // The indicator has to go up before the request leaves. An answer that arrived first would
    // hide nothing, and the indicator raised after it would stay up with input off until another
    // message.
    scene().showProgress();
    SocketClient::getInstance()->createPrivateRoom();
}

// An empty field sends nothing; the server judges any other text (case and spaces do not matter).
void PrivateRoomPanel::onJoin() {
    click();
    // This has to be a copy, because the field is emptied before the code is sent.
    const std::string code = codeField->getText();
    // With nothing typed, the press leads the player to the keyboard instead of raising the
    // indicator.
    if (code.empty()) return codeField->openKeyboard();
    codeField->closeKeyboard();
    // Once emptied, a second press opens the keyboard rather than sending the same code again; a
    // refused code has to be typed anew.
    codeField->setText("");
    scene().showProgress();
    SocketClient::getInstance()->joinPrivateRoom(code);
}

void PrivateRoomPanel::editBoxReturn(engine::EditBox*) {
    onJoin();
}
