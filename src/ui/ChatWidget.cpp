/*
 * Shows the room chat as a scrolling list of bubbles above an input field. Incoming messages from
 * the public entry points go through post() to the main thread, where pushBubble places each one
 * at nextSlotY and enlarges the container. Outgoing text takes the other way: the send button and
 * the return key both end in sendMessage, which passes it to the socket client and adds no bubble.
 * show() and hide() switch touch, menu, delegate and visibility together, while the list and its
 * counters change regardless of whether the panel is open.
 */
#include "ui/ChatWidget.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "net/SocketClient.h"
#include "ui/GameButton.h"

namespace {

// Layout, design points.
constexpr std::uint8_t kDimOpacity = 178;
const engine::Size kViewSize{1280, 580};
const engine::Vec2 kViewBottomLeft{30, 150};
const engine::Vec2 kFieldBackgroundBottomLeft{30, 40};
const engine::Size kFieldSize{1000, 75};
const engine::Vec2 kFieldBottomLeft{50, 40};
const engine::Vec2 kSendBottomRight{1247, 44};
const engine::Vec2 kCloseTopRight{1249, 745};
const engine::Vec2 kClearTopRight{1249, 568};
constexpr float kSendCaptionY = 15;
constexpr float kFieldTextSize = 25, kSendCaptionSize = 36, kBubbleTextSize = 25;
constexpr engine::Color3B kSendCaptionColour{107, 66, 25};
constexpr engine::Color3B kPlaceholderColour{150, 150, 150};
// Totals for both sides together: a text of 100 by 30 gets a bubble of 120 by 40.
constexpr engine::Size kBubblePadding{20, 10}; // the bubble is this much larger than its text
constexpr float kTurned = 180;                 // degrees
constexpr int kBackDepth = 0, kMenuDepth = 2;

constexpr const char* kFieldTexture = "drawable/textures/field-chat.png";
constexpr const char* kBubbleFrame = "chatbubble.png";
// The stretchable middle of the 60 x 44 bubble picture, in its pixels. Whole pixels: with the default
// thirds the pieces' edges fall between pixels and seams show between them.
const engine::Rect kBubbleCapInsets{20, 14, 20, 16};

// The look and the place of one kind of bubble. `anchor.x` and `x` belong together: an own bubble
// is pinned by its right edge at 1022 and grows to the left, a competitor's by its left edge at 0,
// and a system bubble is centred at 511. Changing one without the other pushes bubbles out of the
// container.
struct BubbleLook {
    engine::Color3B tint;
    engine::Color3B text;
    engine::Vec2 anchor;
    float x; // in the container
};
// In Bubble order. Own bubbles stand at the container's right edge, which the turn shows at the left.
constexpr BubbleLook kLooks[] = {
    {{64, 128, 254}, engine::Color3B::white(), {1, 0}, ChatWidget::kListWidth},
    {{241, 239, 240}, engine::Color3B::black(), {0, 0}, 0},
    {{209, 81, 36}, engine::Color3B::white(), {0.5f, 0}, ChatWidget::kListWidth / 2},
};

void playSound(const char* file) {
    AudioManager::playSound(file, 1.0f, false);
}

// The label is first made without a width so that its natural width can be measured; a text wider
// than 900 is then wrapped to that width, with height 0 leaving the height to the number of lines.
// Padding included, that makes about 920 points, still within the 1022 of the container. The half
// turn cancels that of the container.
engine::RefPtr<engine::Label> bubbleText(const std::string& text, engine::Color3B colour) {
    auto label = engine::Label::createWithSystemFont(text, "", kBubbleTextSize);
    if (label->getContentSize().width > ChatWidget::kWrapWidth)
        label->setDimensions(ChatWidget::kWrapWidth, 0);
    label->setColor(colour);
    label->setRotation(kTurned);
    return label;
}

} // namespace

engine::RefPtr<ChatWidget> ChatWidget::create(std::function<void()> screenFreed) {
    auto widget = engine::make<ChatWidget>(std::move(screenFreed));
    widget->initialize();
    return widget;
}

void ChatWidget::initialize() {
    addChild(engine::LayerColor::create({0, 0, 0, kDimOpacity}), kBackDepth);

    container = engine::Node::create();
    // Turned about its centre, the container still covers the same rectangle; about a corner it
    // would swing out of the view.
    container->setAnchorPoint({0.5f, 0.5f});
    container->setRotation(kTurned);
    scrollView = engine::ScrollView::create(kViewSize, container);
    scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    scrollView->setPosition(kViewBottomLeft);
    // The panel starts in its closed state: no scrolling here, the menu disabled in addButtons and
    // the widget invisible at the end. show() turns on all three.
    scrollView->setTouchEnabled(false);
    addChild(scrollView, kBackDepth);

    auto fieldBackground =
        engine::Sprite::createWithTexture(ResourceManager::getInstance().getTexture(kFieldTexture));
    fieldBackground->setAnchorPoint({0, 0});
    fieldBackground->setPosition(kFieldBackgroundBottomLeft);
    addChild(fieldBackground, kBackDepth);

    inputField = engine::EditBox::create(kFieldSize);
    inputField->setAnchorPoint({0, 0});
    inputField->setPosition(kFieldBottomLeft);
    inputField->setFont("system", kFieldTextSize);
    inputField->setFontColor(engine::Color3B::black());
    inputField->setPlaceholder(LanguageManager::getString("field_chat"));
    inputField->setPlaceholderFont("system", kFieldTextSize);
    inputField->setPlaceholderFontColor(kPlaceholderColour);
    inputField->setMaxLength(kMaxCharacters);
    inputField->setReturnType(engine::EditBox::ReturnType::Send);
    addChild(inputField, kBackDepth);

    addButtons();
    setVisible(false);
}

void ChatWidget::addButtons() {
    sendButton = createGameButton("bt-send.png", [this](engine::Ref*) { sendMessage(); });
    sendButton->setAnchorPoint({1, 0});
    sendButton->setPosition(kSendBottomRight);
    auto caption = engine::Label::createWithTTF(LanguageManager::getString("bt_send"), ResourceManager::kFont,
                                                kSendCaptionSize, {}, engine::TextHAlignment::Center);
    caption->setColor(kSendCaptionColour);
    caption->setAnchorPoint({0.5f, 0});
    caption->setPosition(sendButton->getContentSize().width / 2, kSendCaptionY);
    sendButton->addChild(caption);

    closeButton = createGameButton("bt-x.png", [this](engine::Ref*) { onClose(); });
    closeButton->setAnchorPoint({1, 1});
    closeButton->setPosition(kCloseTopRight);
    clearButton = createGameButton("bt-clear.png", [this](engine::Ref*) { onClear(); });
    clearButton->setAnchorPoint({1, 1});
    clearButton->setPosition(kClearTopRight);

    menu = engine::Menu::createWithItems({sendButton, closeButton, clearButton});
    menu->setPosition(0, 0);
    menu->setEnabled(false);
    addChild(menu, kMenuDepth);
}

// --- messages ---

void ChatWidget::roomChat(int seat, const std::string& text) {
    if (seat != 0 && seat != 1) return; // only two seats exist
    // The player's own seat is read when the message arrives, on the calling thread, not when the
    // bubble is built.
    post(seat == DataHolder::_player.get().pos ? Bubble::Own : Bubble::Competitor, text);
}

void ChatWidget::pushMeMsg(const std::string& text) {
    post(Bubble::Own, text);
}

void ChatWidget::pushCompMsg(const std::string& text) {
    post(Bubble::Competitor, text);
}

void ChatWidget::pushSysMsg(const std::string& text) {
    post(Bubble::System, text);
}

// The widget lives as long as the main scene, which outlives every frame that runs posted work.
void ChatWidget::post(Bubble kind, const std::string& text) {
    // `text` is captured by value because the caller's string may be gone by the time the work
    // runs.
    engine::Director::getInstance().runOnMainThread([this, kind, text] { pushBubble(kind, text); });
}

void ChatWidget::pushBubble(Bubble kind, const std::string& text) {
    // The enum value is the index into kLooks, so a new kind of bubble needs a row at the same
    // position.
    const BubbleLook& look = kLooks[static_cast<int>(kind)];
    auto label = bubbleText(text, look.text);
    const engine::Size textSize = label->getContentSize();
    auto bubble = engine::Scale9Sprite::createWithSpriteFrameName(kBubbleFrame, kBubbleCapInsets);
    bubble->setColor(look.tint);
    bubble->setContentSize({textSize.width + kBubblePadding.width, textSize.height + kBubblePadding.height});
    label->setPosition(bubble->getContentSize().width / 2, bubble->getContentSize().height / 2);
    bubble->addChild(label);

    const float height = bubble->getContentSize().height;
    bubble->setAnchorPoint(look.anchor);
    bubble->setPosition(look.x, nextSlotY);
    // With two bubbles 40 high, the first stands at 0, the container becomes 52 high and the next
    // slot starts at 60; the second stands there and the container grows to 112. The 12 points
    // above the last bubble show below it once turned.
    container->setContentSize({kListWidth, nextSlotY + height + kNewestMargin});
    container->addChild(bubble);
    nextSlotY += height + kSlotGap;
    ++count;
    // The container has its new size by now, so the limits are renewed from it before the offset
    // is set. Offset 0 brings the newest end into view, even if the player had scrolled up to
    // older messages.
    scrollView->updateLimits();
    scrollView->setContentOffset({0, 0});
}

// nextSlotY must go back to 0 along with the bubbles, or the next message would stand above an
// empty stretch. A message posted but not yet run still appears afterwards.
void ChatWidget::clear() {
    count = 0;
    nextSlotY = 0;
    container->removeAllChildren();
    container->setContentSize({0, 0});
    scrollView->updateLimits();
}

// --- opening and closing ---

void ChatWidget::show(float) {
    if (isVisible()) return;
    scrollView->setTouchEnabled(true);
    menu->setEnabled(true);
    // The delegate is attached only while the panel is open, so the return key reaches sendMessage
    // through editBoxReturn only then.
    inputField->setDelegate(this);
    setVisible(true);
    inputField->openKeyboard();
}

void ChatWidget::hide(float) {
    if (!isVisible()) return;
    // Runs while isVisible() is still true, so a callback that called hide() would enter it again.
    if (screenFreed_) screenFreed_();
    scrollView->setTouchEnabled(false);
    menu->setEnabled(false);
    // Detached before the keyboard closes, so that this closing no longer calls back into the
    // widget. Text typed but not sent stays in the field.
    inputField->setDelegate(nullptr);
    inputField->closeKeyboard();
    setVisible(false);
}

void ChatWidget::onTouchEnded(const engine::Touch& touch) {
    const engine::Vec2 at = inputField->getParent()->convertToNodeSpace(touch.location);
    if (inputField->getBoundingBox().containsPoint(at))
        inputField->openKeyboard();
    else
        inputField->closeKeyboard();
}

// --- buttons and keys ---

void ChatWidget::sendMessage() {
    const std::string text = inputField->getText();
    // An empty field ends here, before the sound and the request.
    if (text.empty()) return;
    playSound(kItemSelectSound);
    SocketClient::getInstance()->chat(text);
    inputField->setText("");
}

// The edit box closes the keyboard after this returns; it opens again once the frame's input is done,
// so the next message can be typed straight away.
void ChatWidget::editBoxReturn(engine::EditBox*) {
    sendMessage();
    engine::Director::getInstance().runOnMainThread([this] {
        // Tested when the work runs, since the panel may have been closed in the meantime.
        if (isVisible()) inputField->openKeyboard();
    });
}

void ChatWidget::onClose() {
    playSound(kButtonSound);
    inputField->closeKeyboard();
    hide(0);
}

// Only the list is emptied; the panel stays open and the typed text is kept.
void ChatWidget::onClear() {
    playSound(kButtonSound);
    inputField->closeKeyboard();
    clear();
}
