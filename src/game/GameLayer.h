#pragma once
// GameLayer: the "game" screen — the two-player online match. Both miners stand on one shared map;
// the game server places the objects, answers every shot with the angle to use and the object the
// shot takes, awards points and bag items, relays bombs and emotions, corrects the clock and ends the
// match. This screen only proposes: a tap sends the angle and the objects on the aiming line, and each
// return of the own hook is reported. Seat 0 plays on the left, seat 1 on the right, on every device.
//
// Sections of GameLayer.cpp: building the screen; entering and leaving; the events from the server
// (set-up, shots, points, bags, bombs, emotions, the end); input; the frame step.
// GameLayerSync.cpp: the map, the contact handler, the TNT table and the objects-left resync.
// GameLayerResult.cpp: the end's result record and the notes of how the round ended.
//
// Match states:
//   state     running  entered by                                 left by
//   hidden    false    creation, hide                             show
//   waiting   false    show; set-up and map events arrive         startGame (203)
//   playing   true     startGame                                  playerFinish (209), hide
//   finished  false    playerFinish (cleared, finish dialog)      show of another screen
//
// Own miner within a shot:
//   SWING --tap--> WAIT (locked) --204/205--> SHOOT --touch--> PULL --back at rest--> SWING (unlocked)
//   WAIT --3 s without an answer--> SWING (unlocked; a later answer is refused)
// Competitor's miner: any state --204/205--> WAIT --> SHOOT --> PULL --> SWING; 206/207 cut it short
// to SWING.
//
// Threads: the methods the server-event dispatch calls (the "events" section) may run on the socket's
// receive thread: each copies its arguments into a closure posted to the main thread, so their
// effects arrive in event order. Shots, catches, the objects-left list and the clock run under the
// main scene's _uiMutex there. Everything else is main thread only: the frame step, the contact
// handler (physics step), touches, keys, buttons and action callbacks.

#include "engine/director/Director.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/MainThreadLock.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SkeletonAnimation.h"
#include "game/BombButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/Laze.h"
#include "game/MapObjects.h"
#include "game/Miner.h"
#include "game/MinerInfo.h"
#include "game/RoomInfo.h"
#include "common/net/EventCode.h"
#include "common/net/MCatchedObj.h"
#include "net/TextList.h"
#include "scene/BaseLayer.h"
#include "scene/RoundNotes.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The online match screen.
class GameLayer : public BaseLayer {
public:
    static constexpr int kNoSeat = -1;
    static constexpr int kSeats = 2;
    static constexpr float kShotDelay = 0.1f;    // seconds from the tap to the shot request
    static constexpr float kAnswerLimit = 3.0f;  // seconds the own miner waits for the server's answer
    static constexpr float kToastSeconds = 2.0f; // every notice of the match
    static constexpr float kBombFlight = 0.2f;   // seconds from the throw to the blast
    static constexpr float kFadeSeconds = 1.0f;  // a copy of an object the server no longer has
    static constexpr float kEmotionSeconds = 3.0f;

    static engine::RefPtr<GameLayer> create();
    GameLayer();

    void show(float) override;
    void hide(float) override;
    // Any tap: the shot (where the screen is touched does not matter), or closing the quick chat.
    void onTouchEnded(const engine::Touch& touch) override;
    // The leave question, while playing and no dialog is up.
    void onKeyBackReleased() override;
    void enable() override;
    void disable() override;
    // The frame step, `dt` in seconds; the main scene calls it while "game" is current.
    void update(float dt) override;

    // --- events from the server: any thread, posted to the main thread in call order ---
    void showMiners();
    void setGameInfo(int swingFactor, int seconds);
    void showMinerInfo();
    void saveMapData(std::vector<std::string> entries);
    void startGame();
    void playerShoot(int seat, int angle);
    void playerCatchObj(int seat, int angle, std::string id);
    void playerGotScore(int seat, const std::string& kind, int points, int score);
    // Both scores at once, as a match taken up again after a dropped connection has them.
    void setScores(int firstScore, int secondScore);
    void playerGotSpecial(int seat, const std::string& letter, int bombs, int value);
    void competThrowBomb();
    void playerFinish(int seat, int result, int firstScore, int secondScore);
    void playerEmotion(int seat, int n);
    void playerSurrender(int seat);
    void checkCurrentObjsLeft(TextList ids);
    void setCurrentTimeLeft(int seconds);
    void hideMiner(const std::string& name);
    // The coins the match just ended brought this player (the new totals less the old coins).
    void playerEarned(int coins);

    // --- main thread ---
    bool isMe(int seat) const { return seat != kNoSeat && seat == mySeat; }
    bool isCompetitor(int seat) const { return seat != kNoSeat && seat == competitorSeat; }
    // Null while no set-up event has named the seats.
    Miner* getMe() const { return minerAt(mySeat); }
    Miner* getCompetitor() const { return minerAt(competitorSeat); }
    Miner* minerAt(int seat) const;
    // The first live object the server gave to `seat`, or null.
    Obj* getObjCatchedBy(int seat) const;
    void showQuickChat(bool on);
    // The bomb button, the quick-chat button and emotion button n (1 to 6).
    void throwBomb();
    void openQuickChat();
    void sendEmotion(int n);
    void requestLeave();

    // The object id among the two body names of a contact: nameB when nameA is the laser's or a hook's.
    static std::string getIdFromCollision(const std::string& nameA, const std::string& nameB);
    // Design points from the laser's root to the live object `id`; -1 when there is none.
    float getCatchedObjDistance(const std::string& id) const;

    bool isRunning() const { return running; }
    int getMySeat() const { return mySeat; }
    int getCompetitorSeat() const { return competitorSeat; }
    bool isSyncNeeded() const { return needSyncObjs; }
    bool isQuickChatShown() const { return quickChatShade_->isVisible(); }
    float getShootTimer() const { return shootTimer; }
    float getLockTimer() const { return lockTimer; }
    const std::vector<MCatchedObj>& getCatchedObjs() const { return catchedObjs; }
    const std::vector<std::string>& getExplodeIds() const { return explodeIds; }
    const TextList& getLeftIds() const { return leftIds; }
    const MapObjects& getMap() const { return map_; }
    // The last round's result, as the finish dialog is handed it.
    const RoundResult& getLastRound() const { return *round_; }
    MinerInfo& getMinerInfo(int seat) const { return *minerInfos_.at(std::size_t(seat)); }
    RoomInfo& getRoomInfo() const { return *roomInfo_; }
    Laze& getLaser() const { return *laser_; }
    engine::Menu& getMainMenu() const { return *mainMenu_; }
    engine::Menu& getEmotionMenu() const { return *emotionMenu_; }
    engine::MenuItemImage& getBombButton() const { return *bomb_.button; }
    engine::MenuItemImage& getQuickChatButton() const { return *quickChatButton_; }
    engine::MenuItemImage& getPauseButton() const { return *pauseButton_; }
    engine::MenuItemImage& getEmotionButton(int n) const { return *emotionButtons_.at(std::size_t(n - 1)); }
    engine::Label& getBombLabel() const { return *bomb_.count; }

protected:
    ~GameLayer() override = default;

private:
    // Building (GameLayer.cpp).
    void initialize();
    void addPanels();
    void addMainMenu();
    void addEmotionMenu();
    void addKeys();
    void onKey(engine::KeyCode key);

    // The work of the events, on the main thread.
    template <typename Work> void post(Work&& work) { mainThread_.post(std::forward<Work>(work)); }
    // A template so that the step and its lock make one closure: a small one (a shot, a catch, the
    // clock, a list) then fits inside the queued task with no allocation of its own.
    template <typename Work> void postUnderUiLock(Work work) {
        post([work = std::move(work)]() mutable {
            engine::MainThreadLock* const ui = uiMutex();
            const auto lock = ui ? std::unique_lock(*ui) : std::unique_lock<engine::MainThreadLock>();
            work();
        });
    }
    // The main scene's _uiMutex; null without the main scene (a benchmark's bare match).
    static engine::MainThreadLock* uiMutex();
    void doShowMiners();
    void doShowMinerInfo();
    void doStartGame();
    void doPlayerShot(int seat, int angle, const std::string* id);
    void doPlayerGotScore(int seat, const std::string& kind, int points, int score);
    void doPlayerGotSpecial(int seat, const std::string& letter, int bombs, int value);
    void doCompetThrowBomb();
    void doPlayerFinish(int seat, MatchResult result, int firstScore, int secondScore);
    void storeResult(int seat, MatchResult result, int firstScore, int secondScore);
    // The notes of how the round ends, for the finish dialog (GameLayerResult.cpp).
    void startRoundNotes();
    void noteCompetitorLeft();
    void noteCoinsEarned(int coins);
    void showNotesOnFinishDialog();
    void competReset();
    void onHookBack();
    void showBombCount();
    void showSuggestBomb(int seat, const Obj& object);
    void bombLanded(const engine::RefPtr<Obj>& target, bool own);
    void clear();

    // The frame step's parts.
    void tapShot();
    void sendShot();
    void releaseOwnMiner();
    void hangSeatCatches(int seat);
    void removeMarkedAndFollow();

    // Map, contacts, TNT and resync (GameLayerSync.cpp).
    void doSaveMapData(const std::vector<std::string>& entries);
    void doCheckCurrentObjsLeft(TextList ids);
    bool onContactBegin(engine::PhysicsContact& contact);
    void catchStep(int seat, const engine::PhysicsBody& a, const engine::PhysicsBody& b);
    void addExplodeIds(const std::vector<std::string>& ids);
    void removeExploded();
    void leaveFadingCopy(const Obj& object);
    void scanTNTs();

    // The director's, which outlives every screen: looked up once rather than for every event.
    engine::MainThreadQueue& mainThread_ = engine::Director::getInstance().getMainThreadQueue();
    MapObjects map_{*this}; // map entries and the live objects, in map order
    std::vector<MCatchedObj> catchedObjs;
    std::vector<std::string> explodeIds;
    TextList leftIds;
    std::vector<engine::RefPtr<Obj>> tntObjs;
    std::vector<std::string> tntReachIds;

    // Children of the layer, held here too so the match can reach them; indexed by seat.
    std::array<engine::RefPtr<Miner>, kSeats> miners_;
    std::array<engine::RefPtr<MinerInfo>, kSeats> minerInfos_;
    engine::RefPtr<Laze> laser_;
    engine::RefPtr<RoomInfo> roomInfo_;
    engine::RefPtr<engine::Menu> mainMenu_;
    engine::RefPtr<engine::Menu> emotionMenu_;
    engine::RefPtr<engine::MenuItemImage> quickChatButton_;
    engine::RefPtr<engine::MenuItemImage> pauseButton_;
    std::array<engine::RefPtr<engine::MenuItemImage>, kEmotionCount> emotionButtons_;
    engine::RefPtr<engine::LayerColor> quickChatShade_;
    BombButton bomb_;
    engine::RefPtr<engine::KeyListener> keys_;

    int mySeat = kNoSeat;
    int competitorSeat = kNoSeat;
    bool running = false;
    bool contactListenerAdded = false;
    bool needSyncObjs = false;
    bool ownBombInFlight_ = false; // one own bomb at a time, whatever enables the button meanwhile
    // How this match is ending: the competitor surrendered (211) or left (106) while it ran, and
    // whether it ended with time still on the clock.
    bool competitorSurrendered_ = false;
    bool competitorLeft_ = false;
    bool endedEarly_ = false;
    // What the finish dialog lists; shared with the dialog's request, which reads it once built.
    std::shared_ptr<RoundResult> round_ = std::make_shared<RoundResult>();
    float shootTimer = -1.0f;      // seconds since the tap while the shot request is pending; -1 none
    float lockTimer = -1.0f;       // seconds since the tap while the answer is awaited; -1 none
};
