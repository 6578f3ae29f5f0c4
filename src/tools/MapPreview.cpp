// MapPreview: the map preview screen, class GameLayerTest (see MapPreview.h).

#include "tools/MapPreview.h"

#include "common/game/PracticeMaps.h"
#include "common/net/MessageCodec.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContactListener.h"
#include "game/MatchField.h"
#include "game/PhysicsKind.h"
#include "tools/DevTool.h"

#include <cmath>
#include <rapidjson/document.h>

namespace {

// Screen layout, design points.
const engine::Vec2 kRightHookRest = matchField::designPoint(kPreviewRightHookRest);
const engine::Vec2 kLeftHookRest = matchField::designPoint(kSeatHookRests[0]);
const engine::Vec2 kMinerPanelTopLeft{30, 768};
const engine::Vec2 kRoomPanelTopCentre{640, 768};

constexpr int kLaserDepth = 1;
constexpr int kBandDepth = 2; // over the objects (depth 1), under the panels (added after it)

constexpr engine::Color4B kBandFill{255, 64, 40, 64};
constexpr engine::Color4B kBandBorder{255, 64, 40, 160};
constexpr float kBandBorderWidth = 1; // points
constexpr float kDegreesToRadians = 0.017453292f;

// The objects the preview's layouts carry beyond their practice levels: level index and entry text.
struct ExtraObject {
    std::size_t level;
    const char* entry;
};
constexpr ExtraObject kExtraObjects[] = {
    {8, "j0,610,330"},
    {14, "j0,614,296"},
    {20, "a0,604,474"},
    {23, "a0,612,466"},
};

bool isLaserOrHook(const std::string& name) {
    return name == kLaserBodyName || name == kFirstHookName || name == kSecondHookName;
}

} // namespace

engine::RefPtr<GameLayerTest> GameLayerTest::create() {
    auto layer = engine::make<GameLayerTest>();
    layer->initialize();
    return layer;
}

std::vector<std::string> GameLayerTest::createLayouts() {
    std::vector<std::string> layouts;
    for (const MMap& level : createPracticeMaps())
        layouts.push_back(level.layout);
    // The entry goes straight behind the level's text with a separator only after it, so that text
    // must itself end in a separator or its last entry would run into the new one.
    for (const ExtraObject& extra : kExtraObjects)
        layouts.at(extra.level) += std::string(extra.entry) + kEntrySeparator;
    return layouts;
}

std::string GameLayerTest::getIdFromCollision(const std::string& nameA, const std::string& nameB) {
    return isLaserOrHook(nameA) ? nameB : nameA;
}

GameLayerTest::GameLayerTest() : BaseLayer(""), layoutIndex_(DevToolConfig::kDefaultLevel) {}

void GameLayerTest::initialize() {
    layouts_ = createLayouts();
    matchField::addBackground(*this);

    laze_ = Laze::create(kLaserWidth);
    laze_->setRootPosition(kSide == 1 ? kRightHookRest : kLeftHookRest);
    // Set directly because turnLaser also redraws the band, which is created only further down.
    laze_->setRotation(float(kSweepIdle));
    addChild(laze_, kLaserDepth);
    sweepBand_ = engine::DrawNode::create();
    addChild(sweepBand_, kBandDepth);

    minerInfo_ = matchField::addPanel<MinerInfo>(*this, {0, 1}, kMinerPanelTopLeft);
    roomInfo_ = matchField::addPanel<RoomInfo>(*this, {0.5f, 1}, kRoomPanelTopCentre);
    setVisible(false);
}

// --- entering and leaving ---

void GameLayerTest::show(float) {
    if (isVisible()) return;
    if (!contactListenerAdded) {
        auto contacts = engine::PhysicsContactListener::create();
        contacts->onContactBegin = [this](engine::PhysicsContact& contact) {
            return onContactBegin(contact);
        };
        contacts->onContactSeparate = [this](engine::PhysicsContact& contact) { onContactSeperate(contact); };
        addEventListener(contacts);
        contactListenerAdded = true;
    }
    stopAllActions();
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kMapDelay), engine::CallFunc::create([this] { createMap(); })}));
    setVisible(true);
}

void GameLayerTest::hide(float) {
    if (!isVisible()) return;
    disable();
    // Cancels a createMap still waiting out its delay, which would otherwise fill the hidden
    // screen.
    stopAllActions();
    clear();
    setVisible(false);
}

void GameLayerTest::clear() {
    map_.clear();
    records.clear();
    // Ends a running sweep without a result: the next update sees the idle angle and returns
    // before onScanResult.
    sweepAngle = kSweepIdle;
    laze_->inviPosition();
    sweepBand_->clear();
}

// --- the map ---

void GameLayerTest::createMap() {
    // Back at the root, turned out of the field: clear() may have lifted the laser off its root.
    laze_->resetPosition();
    turnLaser(kSweepIdle);
    // The sign is tested before the cast, which would turn -1 into a huge index. A bad index
    // returns here with the laser reset, but the old objects and records stay and onMapLaidOut
    // does not run.
    if (layoutIndex_ < 0 || std::size_t(layoutIndex_) >= layouts_.size()) return;
    const std::vector<std::string> entries = convertMap(layouts_[std::size_t(layoutIndex_)]);
    engine::RefPtr<GameLayerTest> self(this); // the posted step keeps the layer alive
    // The order matters: addRecords reads the objects saveMapData has just built, the clear
    // between them drops what contacts recorded for the previous map, and the callback comes last
    // so that a sweep it starts finds the new records in place.
    engine::Director::getInstance().runOnMainThread([self, entries] {
        self->map_.saveMapData(entries);
        self->records.clear();
        self->addRecords();
        if (self->onMapLaidOut) self->onMapLaidOut();
    });
}

// Every object starts with a record of zeros; an id that appears twice keeps one record.
void GameLayerTest::addRecords() {
    // An object the laser never meets keeps these zeros and still gets its row in the scan result.
    for (const auto& obj : map_.getObjects())
        records[obj->getId()] = MObjRec{obj->getId(), 0, 0, 0};
}

double GameLayerTest::getCatchedObjDistance(const std::string& id) const {
    const Obj* obj = map_.getObject(id);
    if (!obj) return -1;
    const engine::Vec2 root = laze_->getRootPosition(), at = obj->getPosition();
    // A root at (100, 700) and an object at (400, 300) differ by 300 and 400, which gives 500.
    return std::hypot(double(at.x) - double(root.x), double(at.y) - double(root.y));
}

// --- the sweep ---

void GameLayerTest::onTouchEnded(const engine::Touch&) {
    startSweep();
}

void GameLayerTest::startSweep() {
    sweepAngle = kSweepStart;
    turnLaser(sweepAngle);
}

void GameLayerTest::update(float) {
    if (sweepAngle == kSweepIdle) return;
    // The first step after a start at 90 goes to 89 and the 180th reaches -90, so a sweep takes
    // 180 frames whatever their length.
    sweepAngle -= 1;
    turnLaser(sweepAngle);
    if (sweepAngle <= kSweepLast) {
        // Set to idle before the callback, so that a callback which starts the next sweep is not
        // undone. Only the counter goes to 180; the laser itself stays turned to -90.
        sweepAngle = kSweepIdle;
        sweepBand_->clear();
        if (onScanResult) onScanResult(showScanResult());
    }
}

void GameLayerTest::turnLaser(int angle) {
    laze_->setRotation(float(angle));
    drawSweepBand(angle);
}

// The strip the laser covers: kLaserWidth wide, hung from the laser's root, turned clockwise by
// `angle` from straight down (so 90 points left). Nothing while no sweep runs.
void GameLayerTest::drawSweepBand(int angle) {
    sweepBand_->clear();
    if (angle == kSweepIdle) return;
    const float turn = float(angle) * kDegreesToRadians;
    const engine::Vec2 root = laze_->getRootPosition();
    // The far end relative to the root: (0, -kLength) at 0 degrees, straight down, and (-kLength,
    // 0) at 90 degrees, to the left.
    const engine::Vec2 along(-std::sin(turn) * Laze::kLength, -std::cos(turn) * Laze::kLength);
    // Half the width, at a right angle to `along`: 28.5 points to the right at 0 degrees, 28.5
    // points down at 90.
    const engine::Vec2 across(std::cos(turn) * kLaserWidth / 2, -std::sin(turn) * kLaserWidth / 2);
    // The corners run round the edge, two at the root and then two at the far end; swapping the
    // last two would make the outline cross itself.
    const engine::Vec2 corners[] = {root + across, root - across, root - across + along,
                                    root + across + along};
    sweepBand_->drawPolygon(corners, kBandFill, kBandBorderWidth, kBandBorder);
}

std::string GameLayerTest::showScanResult() const {
    rapidjson::Document result;
    result.SetArray();
    auto& allocator = result.GetAllocator();
    for (const auto& [id, record] : records) {
        rapidjson::Value row(rapidjson::kArrayType);
        row.PushBack(rapidjson::Value(record.id.c_str(), rapidjson::SizeType(record.id.size()), allocator),
                     allocator);
        // The end angle comes first. Angles fall during a sweep, so a contact lasting from 40 to
        // 35 gives 35, then 40.
        row.PushBack(record.angleOut, allocator);
        row.PushBack(record.angleIn, allocator);
        row.PushBack(record.distance, allocator);
        result.PushBack(row, allocator);
    }
    return serializeJson(result);
}

// --- contacts ---

std::string GameLayerTest::laserContactId(const engine::PhysicsContact& contact) {
    const engine::PhysicsBody& a = *contact.getBodyA();
    const engine::PhysicsBody& b = *contact.getBodyB();
    const int object = physicsTag(PhysicsKind::Object), laser = physicsTag(PhysicsKind::Laser);
    // Either body may come first. The tags decide whether the pair counts at all; the names then
    // tell which of the two is the object.
    if (!((a.getTag() == object && b.getTag() == laser) || (a.getTag() == laser && b.getTag() == object)))
        return "";
    return getIdFromCollision(a.getName(), b.getName());
}

// Always answers "do not collide": the laser only reports what it crosses.
bool GameLayerTest::onContactBegin(engine::PhysicsContact& contact) {
    const std::string id = laserContactId(contact);
    if (id.empty()) return false;
    MObjRec& record = records[id];
    record.id = id;
    record.angleIn = int(laze_->getRotation()); // truncated toward zero
    // Becomes -1 when no object on the map has this id, replacing a distance measured earlier.
    record.distance = getCatchedObjDistance(id);
    return false;
}

void GameLayerTest::onContactSeperate(engine::PhysicsContact& contact) {
    const std::string id = laserContactId(contact);
    if (id.empty()) return;
    // An id without a record gets a new one here, with angleIn and distance left at 0.
    MObjRec& record = records[id];
    record.id = id;
    record.angleOut = int(laze_->getRotation());
}
