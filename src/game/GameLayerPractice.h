#pragma once
// GameLayerPractice: the "pgame" screen — one built-in level played alone against the clock. A tap (or
// Space) throws the hook; what it brings to the top scores its value, bags give items or coins, TNT
// blows up what lies around it, and a bomb (the bomb button or B) destroys the object being reeled in
// so that the hook comes back empty and fast. The match ends when the clock runs out or the map is
// empty, and then asks for the result dialog.
//
// Not here: the practice shop, the pause and result dialogs (the dialog manager builds them; the pause
// dialog stops and restarts the match through MainScene::pausePracticeGame), the hook's motion (Miner),
// the blast rules (Explosion.h).
//
// Match states:
//   state      running  ended    entered by                        left by
//   hidden     false    -        creation, hide                    show
//   countdown  false    as was   show (objects placed, 3 s wait)   startGame
//   playing    true     false    startGame, resume                 pause, clear
//   paused     false    false    pause                             resume, hide
//   ended      false    true     clear (time up, map empty)        hide
//
// Frame step (update, while running), in this order: the clock and the miner; new catches hung on the
// returning hook; the objects the last blast took are removed; marked objects are removed and caught
// ones follow the hook. Scoring happens inside the miner's step, when the hook is back.
//
// Main thread only: the frame step, the contact handler (physics step), touches, keys, the buttons and
// the actions' callbacks all run there. Dialog requests are posted and open after the current step.

#include "common/game/MapLayout.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/scene/Label.h"
#include "engine/scene/SkeletonAnimation.h"
#include "game/BombButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/MapObjects.h"
#include "game/Miner.h"
#include "game/MinerInfo.h"
#include "game/RoomInfo.h"
#include "scene/BaseLayer.h"

#include <string>
#include <vector>

class Bomb;
namespace engine {
class PhysicsContactListener;
}

// The practice match screen.
class GameLayerPractice : public BaseLayer {
public:
    static constexpr float kStartDelay = 3.0f;   // seconds from show to the first swing
    static constexpr float kToastSeconds = 2.0f; // every notice of the match
    static constexpr float kBombFlight = 0.2f;   // seconds from the throw to the blast

    static engine::RefPtr<GameLayerPractice> create();
    GameLayerPractice();

    // Enters the screen and starts the level the stored practice level names (level 0 when the stored
    // index is not one of the levels).
    void show(float) override;
    // Leaves the screen: clears the match and ends its items (stored at once). Nothing when hidden.
    void hide(float) override;
    // Any tap on the playing field: the shot.
    void onTouchEnded(const engine::Touch& touch) override;
    // The back key: the pause request, while playing and no dialog is up.
    void onKeyBackReleased() override;
    void enable() override;
    void disable() override;
    // Stop and restart stepping the match; nothing else (a bomb in flight or a blast goes on).
    void pause();
    void resume();
    // The frame step, `dt` in seconds; the main scene calls it while "pgame" is current.
    void update(float dt) override;

    // The levels the stored index picks from (the built-in ones unless replaced). Tests replace them to
    // place objects where they need them; a new list takes effect at the next show.
    void setLevels(std::vector<MMap> levels) { levels_ = std::move(levels); }
    const std::vector<MMap>& getLevels() const { return levels_; }

    // The object id among the two body names of a contact: the second when the first is the hook's.
    static std::string getIdFromCollision(const std::string& nameA, const std::string& nameB);
    // What `kind` (an id letter) scores in practice now (gold is worth more while solution is owned).
    static int getObjectValue(const std::string& kind);

    bool isRunning() const { return running; }
    bool isEnded() const { return ended; }
    const std::string& getCaughtType() const { return caughtType; }
    const MapObjects& getMap() const { return map_; }
    Miner& getMiner() const { return *miner_; }
    MinerInfo& getMinerInfo() const { return *minerInfo_; }
    RoomInfo& getRoomInfo() const { return *roomInfo_; }
    engine::MenuItemImage& getBombButton() const { return *bomb_.button; }
    engine::MenuItemImage& getPauseButton() const { return *pauseButton_; }
    engine::Label& getBombLabel() const { return *bomb_.count; }
    engine::Menu& getMenu() const { return *menu_; }

protected:
    ~GameLayerPractice() override = default;

private:
    void initialize();
    void addField();
    void addPanels();
    void addButtons();
    void addKeys();

    void showMinerInfo();
    void setGameInfo(int target, int swingFactor, int seconds);
    void startGame();
    void setRunning(bool on);
    void shoot();
    bool onContactBegin(engine::PhysicsContact& contact);
    void onHookBack();
    void playerGotScore(const std::string& kind);
    void playerGotSpecial(const std::string& kind);
    void hangNewCatches();
    void removeExploded();
    void removeMarkedAndFollow();
    Obj* getObjCatched() const;
    void checkOutofObjs();
    void checkTimeup();
    void endMatch();
    void clear();
    void resetData();
    void requestPause();

    void throwBomb();
    void bombLanded(const engine::RefPtr<Obj>& target);
    void showSuggestBomb(const Obj& object);
    void showBombCount();

    std::vector<MMap> levels_;
    MapObjects map_{*this};
    std::vector<std::string> explodeIds; // taken by the last blast; removed on the next frame step
    std::string caughtType;              // kind letter on the hook, empty when none (or bombed)

    // Children of the layer, held here too so the match can reach them.
    engine::RefPtr<Miner> miner_;
    engine::RefPtr<MinerInfo> minerInfo_;
    engine::RefPtr<RoomInfo> roomInfo_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::MenuItemImage> pauseButton_;
    BombButton bomb_;
    engine::RefPtr<engine::KeyListener> keys_;

    bool running = false;
    bool ended = false;
    bool contactListenerAdded = false;
    bool bombInFlight_ = false; // one bomb at a time, whatever enables the button meanwhile
};
