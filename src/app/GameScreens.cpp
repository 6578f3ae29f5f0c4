#include "app/GameScreens.h"

#include "game/GameLayer.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "ui/DialogTable.h"
#include "ui/HomeLayer.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

namespace {

// In the order the main scene registers them.
std::vector<engine::RefPtr<BaseLayer>> buildScreens() {
    return {HomeLayer::create(),         ShopLayer::create(), RoomLayer::create(), GameLayer::create(),
            ShopLayerPractice::create(), GameLayerPractice::create()};
}

} // namespace

MainSceneParts gameSceneParts() {
    MainSceneParts parts;
    parts.dialogs = &dialogTable();
    parts.buildScreens = &buildScreens;
    parts.clearChatAlerts = [] {
        scene().getScreen<ShopLayer>("shop")->hasMessage(false);
        scene().getScreen<RoomLayer>("room")->hasMessage(-1);
    };
    parts.showGiftAlert = [](bool on) { scene().getScreen<HomeLayer>("home")->showGiftAlert(on); };
    parts.pausePracticeGame = [](bool pause) {
        auto* match = scene().getScreen<GameLayerPractice>("pgame");
        if (pause)
            match->pause();
        else
            match->resume();
    };
    return parts;
}
