#pragma once
// MapPreview: the map preview screen, class GameLayerTest (a developer screen, not a test) — one map
// laid out and measured by a laser that sweeps across it from a hook's rest point, one degree a frame.
// For every object it records the laser angles at which the contact began and ended and the object's
// distance from the laser's root, and at the end of each sweep it gives the records as a JSON text:
// [["c0",angleOut,angleIn,distance], ...], ordered by id.
//
// The laser itself is invisible, as in a match; while a sweep runs, a translucent band shows the strip
// it covers.
//
// A developer screen: not registered in the main scene, no layer name, no music. Its host (ToolScene)
// forwards taps, steps it once a frame and decides where the result text goes.
//
// Sweep states:
//   state     event                                  next
//   idle      tap, startSweep                        sweeping at 90 (laser turned to 90, left)
//   sweeping  frame step                             sweeping at angle - 1, laser turned with it
//   sweeping  frame step reaching -90                idle (180); the result text is handed out
//   sweeping  tap, startSweep                        sweeping at 90 again
// Contacts are recorded in any state: a contact that begins stores angleIn and the distance, one that
// ends stores angleOut, both from the laser's rotation of that moment. Records only ever change that
// way, start from zeros when a map is laid out and go when it is cleared, so a sweep overwrites what
// it touches and keeps the rest.
//
// Main thread only: the frame step, the contact handlers (physics step), taps and the posted map
// creation all run there.

#include "engine/physics/PhysicsContact.h"
#include "engine/scene/DrawNode.h"
#include "game/Laze.h"
#include "game/MapObjects.h"
#include "game/MinerInfo.h"
#include "game/RoomInfo.h"
#include "scene/BaseLayer.h"
#include "tools/MObjRec.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The map preview screen.
class GameLayerTest : public BaseLayer {
public:
    static constexpr int kSweepIdle = 180;   // degrees; no sweep running
    static constexpr int kSweepStart = 90;   // degrees; pointing left, the first step turns it to 89
    static constexpr int kSweepLast = -90;   // degrees; the step that reaches it ends the sweep
    static constexpr float kLaserWidth = 57; // points
    static constexpr float kMapDelay = 2.0f; // seconds from show to laying out the map
    static constexpr int kSide = 1;          // the right-hand miner's rest point is the laser's root

    static engine::RefPtr<GameLayerTest> create();
    // The 26 layout texts the preview picks from: the practice levels, four of them with one object more.
    static std::vector<std::string> createLayouts();
    // The object id among the two body names of a contact: the second when the first is the laser's
    // or a hook's, else the first.
    static std::string getIdFromCollision(const std::string& nameA, const std::string& nameB);

    GameLayerTest();

    // Shows the screen and lays out the map kMapDelay seconds later. Nothing when visible.
    void show(float) override;
    // Clears the map and the records and hides the screen. Nothing when hidden.
    void hide(float) override;
    // Any tap (re)starts a sweep.
    void onTouchEnded(const engine::Touch& touch) override;
    // The sweep step; the host calls it once a frame, `dt` unused (one degree a frame).
    void update(float dt) override;

    // Lays out the chosen layout: parses it now, builds the objects (and their empty records) in the
    // main-thread step of this frame, then runs onMapLaidOut.
    void createMap();
    // What a tap does.
    void startSweep();
    // Design points from the laser's root to the first live object with this id; -1 when there is none.
    double getCatchedObjDistance(const std::string& id) const;
    // The records as compact JSON, in id order (byte by byte).
    std::string showScanResult() const;
    // Takes the objects off the map, forgets the records and turns the laser out of the field.
    void clear();

    // Run when a map has been laid out, and with the result text when a sweep ends (main thread).
    std::function<void()> onMapLaidOut;
    std::function<void(const std::string&)> onScanResult;

    // The layouts and which one createMap takes (tests and the --level option choose). An index
    // outside the list lays out nothing.
    void setLayouts(std::vector<std::string> layouts) { layouts_ = std::move(layouts); }
    void setLayoutIndex(int index) { layoutIndex_ = index; }

    const std::map<std::string, MObjRec>& getRecords() const { return records; }
    int getSweepAngle() const { return sweepAngle; }
    const MapObjects& getMap() const { return map_; }
    Laze& getLaze() const { return *laze_; }

protected:
    ~GameLayerTest() override = default;

private:
    void initialize();
    void addRecords();
    void turnLaser(int angle);
    void drawSweepBand(int angle);
    bool onContactBegin(engine::PhysicsContact& contact);
    void onContactSeperate(engine::PhysicsContact& contact);
    // The object id of a laser-object contact, or "" for any other pair.
    static std::string laserContactId(const engine::PhysicsContact& contact);

    std::vector<std::string> layouts_;
    int layoutIndex_;
    MapObjects map_{*this};
    std::map<std::string, MObjRec> records;
    int sweepAngle = kSweepIdle;
    bool contactListenerAdded = false;

    // Children of the layer, held here too.
    engine::RefPtr<Laze> laze_;
    engine::RefPtr<engine::DrawNode> sweepBand_;
    engine::RefPtr<MinerInfo> minerInfo_; // stays empty
    engine::RefPtr<RoomInfo> roomInfo_;   // stays empty
};
