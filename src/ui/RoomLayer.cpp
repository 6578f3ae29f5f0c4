/*
 * Builds the room screen once, hidden and disabled, and from then on moves data two ways. Server
 * events arrive through the public methods, which check the seat and post the change of nodes to
 * the main thread; button presses go out through the on... methods to the socket client and leave
 * the cards for the answering event to change. The player's own seat is read from
 * DataHolder::_player when it is needed, so it must be current before the cards are rebuilt. show
 * and hide bracket the time in which the menu, the music, the animation and the hint count are
 * active.
 */
#include "ui/RoomLayer.h"

#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/director/Director.h"
#include "net/MGameInfo.h"
#include "net/SocketClient.h"
#include "scene/MainScene.h"
#include "ui/AlertMark.h"
#include "ui/GameButton.h"

#include <string>

namespace {

using Info = PlayerStatus::RoomInfo;

// Layout, design points.
const engine::Vec2 kCentre{640, 384};
const engine::Vec2 kTopBoard{640, 768};
const engine::Vec2 kCardBottoms[2] = {{340, 300}, {950, 300}};
const engine::Vec2 kCompFindCentre{642, 403};
const engine::Vec2 kOnlineCaption{645, 635};
const engine::Vec2 kOnlineLabel{640, 575};
const engine::Vec2 kRoomCaption{524, 220};
const engine::Vec2 kRoomNumber{623, 180};
const engine::Vec2 kReadyAt{834, 24}, kFindAt{1135, 24}, kChatAt{33, 24}, kBackAt{20, 656};
const engine::Vec2 kSoundAt{1260, 656};
constexpr float kReadyCaptionY = 20;
// The marks sit this far in from the top right corner of their buttons.
constexpr float kFindAlertInset = 10, kChatAlertInset = 20;
constexpr float kFindAlertScale = 0.8f, kChatAlertScale = 0.6f;

constexpr float kOnlineCaptionSize = 15, kOnlineSize = 45, kRoomCaptionSize = 35, kRoomNumberSize = 50;
constexpr float kReadyCaptionSize = 58;
constexpr engine::Color3B kOnlineCaptionColour{66, 192, 251};
constexpr engine::Color3B kRoomCaptionColour{65, 42, 72};
constexpr engine::Color3B kReadyCaptionColour{255, 210, 0};

constexpr int kBoardDepth = 0, kCardDepth = 1, kTopDepth = 2;
constexpr const char* kMusic = "raw/mu-room.mp3";

// Guards each index into `cards` that comes from outside; kNoMessage (-1) is not a seat either.
bool isSeat(int seat) {
    return seat == 0 || seat == 1;
}

void click() {
    AudioManager::playSound(kButtonSound, 1.0f, false);
}

engine::RefPtr<engine::Label> label(const std::string& text, float size, engine::Color3B colour,
                                    engine::Vec2 anchor, engine::Vec2 at) {
    auto made = engine::Label::createWithTTF(text, ResourceManager::kFont, size);
    made->setColor(colour);
    made->setAnchorPoint(anchor);
    made->setPosition(at);
    return made;
}

engine::RefPtr<engine::Sprite> alertMark(engine::MenuItemImage& button, float inset, float scale) {
    auto mark = engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame("ic-alert"));
    mark->setScale(scale);
    // Measured in the button's own space: on a button 120 by 100 an inset of 10 puts the mark's
    // position at (110, 90).
    mark->setPosition(button.getContentSize().width - inset, button.getContentSize().height - inset);
    mark->setVisible(false);
    button.addChild(mark);
    return mark;
}

} // namespace

engine::RefPtr<RoomLayer> RoomLayer::create() {
    auto layer = engine::make<RoomLayer>();
    layer->initialize();
    return layer;
}

RoomLayer::RoomLayer() : BaseLayer(ScreenName::Room) {}

void RoomLayer::initialize() {
    createBG();
    createUIs();
    // Comes after createUIs because it uses the menu and the private-room panel. The layer must
    // also start hidden, since show returns at once on a visible one and the first call would do
    // nothing.
    disable();
    setVisible(false);
}

void RoomLayer::createBG() {
    auto& resources = ResourceManager::getInstance();
    auto background = engine::Sprite::createWithTexture(resources.getTexture("drawable/textures/bg-room.jpg"));
    background->setPosition(kCentre);
    addChild(background, kBoardDepth);
    auto board = engine::Sprite::createWithTexture(resources.getTexture("drawable/textures/tx-room.png"));
    // Hung by the middle of its top edge, so the board touches the screen's top at 768 whatever
    // its height.
    board->setAnchorPoint({0.5f, 1});
    board->setPosition(kTopBoard);
    addChild(board, kBoardDepth);
}

void RoomLayer::createUIs() {
    for (int seat : {0, 1}) {
        cards[seat] = PlayerStatus::create(seat);
        cards[seat]->setPosition(kCardBottoms[seat]);
        cards[seat]->setVisible(false);
        addChild(cards[seat], kCardDepth);
    }
    compFind = CompFind::create();
    compFind->setPosition(kCompFindCentre);
    addChild(compFind, kTopDepth);
    addLabels();
    addButtons();
    privateRoom = PrivateRoomPanel::create();
    privateRoom->setVisible(false);
    addChild(privateRoom, kTopDepth);
}

void RoomLayer::addLabels() {
    auto online = engine::Label::createWithSystemFont(LanguageManager::getString("txt_online"), "",
                                                      kOnlineCaptionSize);
    online->setColor(kOnlineCaptionColour);
    online->setAnchorPoint({0, 0});
    online->setPosition(kOnlineCaption);
    addChild(online, kTopDepth);
    // Stands until the first updateCCU.
    onlineLabel = label("???", kOnlineSize, engine::Color3B::white(), {0.5f, 0}, kOnlineLabel);
    onlineLabel->setAlignment(engine::TextHAlignment::Center);
    addChild(onlineLabel, kTopDepth);
    addChild(label(LanguageManager::getString("txt_room"), kRoomCaptionSize, kRoomCaptionColour, {0, 0},
                   kRoomCaption),
             kTopDepth);
    roomNumberLabel = label("???", kRoomNumberSize, engine::Color3B::white(), {0, 0}, kRoomNumber);
    addChild(roomNumberLabel, kTopDepth);
}

engine::RefPtr<engine::MenuItemImage> RoomLayer::addButton(const char* frame, engine::Vec2 anchor,
                                                           engine::Vec2 at, void (RoomLayer::*action)()) {
    // The button is only made here, not attached: the caller has to put it into the menu. The
    // member pointer lets one lambda serve each of the plain buttons.
    auto button = createGameButton(std::string(frame) + ".png", [this, action](engine::Ref*) { (this->*action)(); });
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    return button;
}

void RoomLayer::addButtons() {
    readyButton = addButton("bt-blue", {0, 0}, kReadyAt, &RoomLayer::onReady);
    auto caption = label(LanguageManager::getString("bt_ready"), kReadyCaptionSize, kReadyCaptionColour,
                         {0.5f, 0}, {readyButton->getContentSize().width / 2, kReadyCaptionY});
    caption->setAlignment(engine::TextHAlignment::Center);
    readyButton->addChild(caption);
    findButton = addButton("bt-find", {0, 0}, kFindAt, &RoomLayer::onFind);
    findAlert = alertMark(*findButton, kFindAlertInset, kFindAlertScale);
    chatButton = addButton("bt-chat", {0, 0}, kChatAt, &RoomLayer::onChat);
    chatAlert = alertMark(*chatButton, kChatAlertInset, kChatAlertScale);
    backButton = addButton("bt-back", {0, 0}, kBackAt, &RoomLayer::onBack);

    // The order of the two pictures fixes the meaning of the index, which show and onSound set
    // from SOUND_ENABLE. The pictures get no action of their own; the toggle carries it.
    soundToggle = engine::MenuItemToggle::create([this](engine::Ref*) { onSound(); },
                                                 {createGameButton("bt-sound-o.png"), createGameButton("bt-sound-f.png")});
    soundToggle->setAnchorPoint({1, 0});
    soundToggle->setPosition(kSoundAt);

    menu = engine::Menu::createWithItems({readyButton, findButton, chatButton, backButton, soundToggle});
    menu->setPosition(0, 0);
    addChild(menu, kTopDepth);
}

// --- server events ---

// The screen lives as long as the main scene, which outlives every frame that runs posted work.
void RoomLayer::post(engine::Task&& work) {
    engine::Director::getInstance().runOnMainThread(std::move(work));
}

void RoomLayer::finding(bool on) {
    // Stored even while the screen is hidden: the posted work then does nothing, and show starts
    // the animation from this flag.
    finding_ = on;
    post([this, on] {
        if (!isVisible()) return;
        if (on)
            compFind->run();
        else
            compFind->stop();
    });
}

void RoomLayer::updateCCU(int count) {
    post([this, count] { onlineLabel->setString(std::to_string(count)); });
}

void RoomLayer::hasMessage(int seat) {
    // The marker has to be let through along with the seats, as it means "clear" below; any other
    // value would index outside `cards`.
    if (seat != kNoMessage && !isSeat(seat)) return;
    post([this, seat] {
        if (seat == kNoMessage) {
            for (auto& card : cards)
                card->showBubble(false);
            showMessageAlert(false);
            return;
        }
        // The other seat's bubble is left as it is, so both may show at once.
        cards[seat]->showBubble(true);
        showMessageAlert(true);
    });
}

void RoomLayer::setPlayerShopping(int seat) {
    setSeatStatus(seat, PlayerStatus::kShopping);
}

void RoomLayer::setPlayerReady(int seat) {
    setSeatStatus(seat, PlayerStatus::kReady);
}

void RoomLayer::setPlayerPlaying(int seat) {
    setSeatStatus(seat, PlayerStatus::kPlaying);
}

void RoomLayer::setSeatStatus(int seat, int status) {
    // Checked before posting, so a bad seat costs no work on the main thread.
    if (!isSeat(seat)) return;
    post([this, seat, status] { cards[seat]->setStatus(status); });
}

void RoomLayer::playerJoinRoom(const std::vector<MPos>& seats) {
    // The list is copied into the work, since the caller's vector may be gone by the time it runs.
    post([this, seats] { rebuildCards(seats); });
}

void RoomLayer::rebuildCards(const std::vector<MPos>& seats) {
    // Both cards go first, so a seat missing from the list ends up empty, and an empty list leaves
    // none showing.
    for (auto& card : cards)
        card->setVisible(false);
    const int ownSeat = DataHolder::_player.get().pos;
    for (const MPos& seat : seats) {
        if (!isSeat(seat.pos)) continue;
        PlayerStatus& card = *cards[seat.pos];
        // With the player on seat 1 and both seats listed, card 0 gets the competitor's skin and
        // card 1 the player's own.
        card.setSkin(seat.pos == ownSeat ? Info::Own : Info::Competitor);
        card.setVisible(true);
        card.setName(seat.name);
        card.setStatus(seat.status);
    }
}

void RoomLayer::playerLeaveRoom() {
    post([this] { seatAlone(); });
}

void RoomLayer::seatAlone() {
    // The stored seat moves together with the card. A player left alone on seat 1 becomes seat 0,
    // and onReady and rebuildCards, which read this value, then look at the right card.
    DataHolder::_player.update([](MPlayer& player) { player.pos = 0; });
    PlayerStatus& own = *cards[0];
    own.setSkin(Info::Own);
    own.setName(DataHolder::_player.get().name);
    // Card 0 may have been the competitor's until now, with a bubble of theirs still on it.
    own.showBubble(false);
    own.setStatus(PlayerStatus::kShopping);
    cards[1]->setVisible(false);
}

void RoomLayer::showRoomNumber() {
    post([this] { applyRoomNumber(); });
}

void RoomLayer::applyRoomNumber() {
    // Read when the work runs, not when it was posted, so a number that changed in between is
    // shown in its newer form.
    roomNumberLabel->setString(DataHolder::_roomNumber.get());
}

void RoomLayer::showPrivateCode(const std::string& code) {
    post([this, code] { privateRoom->showCode(code); });
}

void RoomLayer::startTimeShowHint() {
    post([this] { hintSeconds = 0; });
}

void RoomLayer::stopTimeShowHint() {
    post([this] {
        hintSeconds = kHintStopped;
        showSuggestFind(false);
    });
}

// --- main thread ---

void RoomLayer::show(float) {
    // A repeated call must not restart the hint count or the music.
    if (isVisible()) return;
    hintSeconds = 0;
    AudioManager::playMusic(kMusic, 1.0f, true);
    makeCurrent();
    applyRoomNumber();
    enable();
    // The sound setting is shared state and may have changed while this screen was hidden, so the
    // picture is set from it again.
    soundToggle->setSelectedIndex(AudioManager::SOUND_ENABLE ? 0 : 1);
    for (auto& card : cards)
        card->show();
    if (finding_) compFind->run();
    // Asked at each show rather than once at creation, so a later discovery takes effect the next
    // time the screen opens.
    privateRoom->setVisible(announces(scene()._serverFeatures, kPrivateRoomFeature));
    setVisible(true);
}

void RoomLayer::hide(float) {
    if (!isVisible()) return;
    hintSeconds = kHintStopped;
    showSuggestFind(false);
    disable();
    for (auto& card : cards)
        card->hide();
    // finding_ keeps its value, so a search still going on gets its animation back at the next
    // show.
    compFind->stop();
    setVisible(false);
}

void RoomLayer::enable() {
    menu->setEnabled(true);
    privateRoom->setEnabled(true);
}

void RoomLayer::disable() {
    menu->setEnabled(false);
    privateRoom->setEnabled(false);
}

void RoomLayer::update(float dt) {
    // Exact comparison of floats works here: the count is either this very constant or a whole
    // number built up from 0.
    if (hintSeconds == kHintStopped) return;
    hintElapsed += dt;
    // A frame adds at most one to the count. With frames of 0.4 seconds the third brings 1.2,
    // which counts as one and starts again from 0.
    if (hintElapsed >= 1) {
        hintElapsed = 0; // the excess over the second is dropped
        hintSeconds += 1;
    }
    if (hintSeconds < kHintAfterSeconds) return;
    // Stopped before anything is shown, or the toast would come again on every following frame.
    hintSeconds = kHintStopped;
    // A competitor who sat down while the player was in the shop (the bot, often) stopped no count.
    if (hasCompetitor()) return;
    scene().showToast(LanguageManager::getString("txt_suggest_find"), kToastSeconds);
    showSuggestFind(true);
}

bool RoomLayer::hasCompetitor() const {
    // A card's visibility doubles as the record of its seat being taken; rebuildCards and
    // seatAlone keep it so.
    return cards[0]->isVisible() && cards[1]->isVisible();
}

void RoomLayer::showMessageAlert(bool on) {
    showAlertMark(*chatAlert, on, kBlinkSeconds);
}

void RoomLayer::showSuggestFind(bool on) {
    showAlertMark(*findAlert, on, kBlinkSeconds);
}

// --- buttons ---

void RoomLayer::onReady() {
    const int ownSeat = DataHolder::_player.get().pos;
    // The seat is tested first because it indexes the cards. The card turns ready only through
    // setPlayerReady, so until that event a press still sends a request.
    if (isSeat(ownSeat) && cards[ownSeat]->isReady()) return; // not even the click
    click();
    scene().showProgress();
    SocketClient::getInstance()->ready();
}

void RoomLayer::onFind() {
    click();
    // The count starts over even if the hint has already been given, so it can come again after
    // another wait.
    hintSeconds = 0;
    showSuggestFind(false);
    scene().showProgress();
    // Another competitor is sought by leaving the present room.
    SocketClient::getInstance()->leaveRoom();
}

void RoomLayer::onChat() {
    click();
    scene().showChatWidget();
    // Opening the chat counts as reading: both bubbles and the chat mark go. The call takes the
    // same posted route as a server event, so they go when that work runs.
    hasMessage(kNoMessage);
}

void RoomLayer::onBack() {
    click();
    askForShop();
}

void RoomLayer::onKeyBackReleased() {
    click();
    // With the chat open, the key closes only that and the player stays in the room.
    if (scene().isShowChatWidget())
        scene().closeChatWidget();
    else
        askForShop();
}

// The server answers with the shopping event, on which the shop is shown.
void RoomLayer::askForShop() {
    scene().showProgress();
    SocketClient::getInstance()->shopping();
}

// The click comes first, so switching sound off still clicks and switching it on does not.
void RoomLayer::onSound() {
    click();
    AudioManager::toggleSound();
    // Read after the change, so the picture follows the real setting: 0 when sound is now on, 1
    // when it is off.
    soundToggle->setSelectedIndex(AudioManager::SOUND_ENABLE ? 0 : 1);
}
