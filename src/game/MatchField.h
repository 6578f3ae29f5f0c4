#pragma once
// MatchField: the pieces every match screen (practice, online, the map preview) builds alike — the
// field's background, a miner with its hook, claw sprite and rope, and the panels at the top.
//
// Main thread only. What is built is added to `layer`, which keeps it as its parent.

#include "common/game/MatchRules.h"
#include "engine/scene/Node.h"
#include "game/Miner.h"
#include "game/PhysicsKind.h"

#include <string_view>

namespace matchField {

// Depths within a match layer. A catch's floating score and bag icon go over the panels.
constexpr int kBackgroundDepth = 0, kFieldDepth = 1, kTopDepth = 2, kCatchDisplayDepth = 3;

// A field position as the engine places nodes.
inline engine::Vec2 designPoint(FieldPoint point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Where and as whom one miner stands, design points.
struct MinerSeat {
    std::string_view hookName;
    PhysicsKind hookKind;
    engine::Vec2 hookRest;
    engine::Vec2 position;
    int side; // as Miner::create takes it
};

// The field's picture, centred on the screen, at the back.
void addBackground(engine::Node& layer);
// The hook over the field, the claw sprite and rope on it, the miner figure, and its catch displays
// over the panels.
engine::RefPtr<Miner> addMiner(engine::Node& layer, const MinerSeat& seat);

// A panel (MinerInfo, RoomInfo) placed by its `anchor` at `position`, over the field.
template <class Panel>
engine::RefPtr<Panel> addPanel(engine::Node& layer, engine::Vec2 anchor, engine::Vec2 position) {
    auto panel = Panel::create();
    panel->setAnchorPoint(anchor);
    panel->setPosition(position);
    layer.addChild(panel, kTopDepth);
    return panel;
}

} // namespace matchField
