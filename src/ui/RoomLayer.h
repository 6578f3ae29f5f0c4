#pragma once
// RoomLayer: the "room" screen, the two-seat room a logged-in player waits in between matches: the
// room number, the players online, a card for each seat, and the matchmaking animation while the
// player sits alone. Its buttons ask the game server for things (ready, another competitor, the shop)
// and open the chat; what is shown changes only when the server says so, through the methods the
// server-event dispatch calls. Every request shows the busy indicator first; the next server message
// hides it.
//
// Find hint: while the screen is current, 30 whole seconds after the count started the player is told
// (once) that asking for another competitor might help — unless a competitor is seated by then.
//   count     event                                           next
//   stopped   show, startTimeShowHint, find button            counting from 0
//   counting  30 reached, alone                               stopped (toast, find mark blinks)
//   counting  30 reached, a competitor seated                 stopped (nothing shown)
//   counting  hide, stopTimeShowHint                          stopped (find mark off)
// The fraction of a second gathered is kept across a restart of the count.
//
// Threads: the methods under "server events" may be called on the socket's receive thread; they copy
// their arguments into work posted to the main thread and return (finding also stores the flag at
// once). Everything else is main thread only. A seat index other than 0 or 1 is ignored.
//
// The private-room controls (PrivateRoomPanel) show only when the last server discovery announced
// private rooms, so a server that does not know them never hears their requests.

#include "core/Records.h"
#include "engine/platform/Task.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "scene/BaseLayer.h"
#include "ui/CompFind.h"
#include "ui/PlayerStatus.h"
#include "ui/PrivateRoomPanel.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The room screen.
class RoomLayer : public BaseLayer {
public:
    static constexpr float kHintAfterSeconds = 30;
    static constexpr float kHintStopped = -1;
    static constexpr float kToastSeconds = 2.0f;
    static constexpr float kBlinkSeconds = 0.5f; // each way
    static constexpr int kNoMessage = -1;        // hasMessage: no unread message

    static engine::RefPtr<RoomLayer> create();
    RoomLayer();

    // --- server events (any thread) ---
    // true while the player sits alone and a competitor is looked for; the animation runs only while
    // the screen is visible.
    void finding(bool on);
    // Players online.
    void updateCCU(int count);
    // A seat's new message (its bubble and the chat mark), or kNoMessage to clear them all.
    void hasMessage(int seat);
    void setPlayerShopping(int seat);
    void setPlayerReady(int seat);
    void setPlayerPlaying(int seat);
    // Both cards again from the room's list of occupied seats.
    void playerJoinRoom(const std::vector<MPos>& seats);
    // The competitor has gone: the player alone on card 0.
    void playerLeaveRoom();
    // DataHolder::_roomNumber, already padded.
    void showRoomNumber();
    void startTimeShowHint();
    void stopTimeShowHint();
    // The private room's code, "" when the room is not private (any longer).
    void showPrivateCode(const std::string& code);

    // --- main thread ---
    void show(float) override;
    void hide(float) override;
    // The click; closes an open chat, else goes to the shop like the back button.
    void onKeyBackReleased() override;
    void enable() override;
    void disable() override;
    // The find hint's count, one frame of `dt` seconds.
    void update(float dt) override;
    void showMessageAlert(bool on);
    void showSuggestFind(bool on);
    // Both seats are taken: there is someone to play against.
    bool hasCompetitor() const;

    bool isFinding() const { return finding_; }
    float getHintSeconds() const { return hintSeconds; }
    PlayerStatus& getCard(int seat) const { return *cards[seat]; }
    CompFind& getCompFind() const { return *compFind; }
    engine::Sprite& getChatAlert() const { return *chatAlert; }
    engine::Sprite& getFindAlert() const { return *findAlert; }
    engine::Label& getRoomNumberLabel() const { return *roomNumberLabel; }
    engine::Label& getOnlineLabel() const { return *onlineLabel; }
    engine::Menu& getMenu() const { return *menu; }
    engine::MenuItemImage& getReadyButton() const { return *readyButton; }
    engine::MenuItemImage& getFindButton() const { return *findButton; }
    engine::MenuItemImage& getChatButton() const { return *chatButton; }
    engine::MenuItemImage& getBackButton() const { return *backButton; }
    engine::MenuItemToggle& getSoundToggle() const { return *soundToggle; }
    PrivateRoomPanel& getPrivateRoom() const { return *privateRoom; }

protected:
    ~RoomLayer() override = default;

private:
    void initialize();
    void createBG();
    void createUIs();
    void addLabels();
    void addButtons();
    engine::RefPtr<engine::MenuItemImage> addButton(const char* frame, engine::Vec2 anchor, engine::Vec2 at,
                                                    void (RoomLayer::*action)());
    void post(engine::Task&& work);
    void applyRoomNumber();
    void setSeatStatus(int seat, int status);
    void rebuildCards(const std::vector<MPos>& seats);
    void seatAlone();

    void onReady();
    void onFind();
    void onChat();
    void onBack();
    void askForShop();
    void onSound();

    // Children: the layer keeps them; these references only name them.
    engine::RefPtr<engine::Menu> menu;
    engine::RefPtr<engine::MenuItemToggle> soundToggle; // state 0 sound on, 1 off
    engine::RefPtr<CompFind> compFind;
    std::array<engine::RefPtr<PlayerStatus>, 2> cards; // by seat
    engine::RefPtr<engine::Sprite> chatAlert;           // on the chat button
    engine::RefPtr<engine::Sprite> findAlert;           // on the find button
    engine::RefPtr<engine::Label> roomNumberLabel;
    engine::RefPtr<engine::Label> onlineLabel;
    engine::RefPtr<engine::MenuItemImage> readyButton;
    engine::RefPtr<engine::MenuItemImage> findButton;
    engine::RefPtr<engine::MenuItemImage> chatButton;
    engine::RefPtr<engine::MenuItemImage> backButton;
    engine::RefPtr<PrivateRoomPanel> privateRoom; // visible only when the server announced it

    float hintSeconds = kHintStopped; // whole seconds counted, or kHintStopped
    float hintElapsed = 0;            // seconds gathered towards the next whole one
    std::atomic<bool> finding_{false}; // written on the receive thread, read on the main thread
};
