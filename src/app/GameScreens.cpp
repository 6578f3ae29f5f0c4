#include "app/GameScreens.h"

#include "app/ScreenEvents.h"
#include "game/GameLayer.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "ui/DialogTable.h"
#include "ui/HomeLayer.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

#include <cassert>

namespace {

template <typename T> engine::RefPtr<BaseLayer> make() {
    return T::create();
}

// Which class each screen is, in the order the main scene registers them.
struct ScreenBuilder {
    ScreenName screen;
    engine::RefPtr<BaseLayer> (*create)();
};
constexpr ScreenBuilder kScreenBuilders[] = {
    {ScreenName::Home, &make<HomeLayer>},
    {ScreenName::Shop, &make<ShopLayer>},
    {ScreenName::Room, &make<RoomLayer>},
    {ScreenName::Game, &make<GameLayer>},
    {ScreenName::PracticeShop, &make<ShopLayerPractice>},
    {ScreenName::PracticeGame, &make<GameLayerPractice>},
};

std::vector<engine::RefPtr<BaseLayer>> makeScreens() {
    std::vector<engine::RefPtr<BaseLayer>> screens;
    for (const auto& builder : kScreenBuilders) {
        screens.push_back(builder.create());
        assert(screens.back()->getLayerName() == screenName(builder.screen) &&
               "a screen built under another name");
    }
    return screens;
}

} // namespace

MainSceneParts gameSceneParts() {
    MainSceneParts parts;
    parts.dialogs = &dialogTable();
    parts.buildScreens = &makeScreens;
    parts.chatMarksOff = [] {
        scene().getScreen<ShopLayer>(ScreenName::Shop)->hasMessage(false);
        scene().getScreen<RoomLayer>(ScreenName::Room)->hasMessage(-1);
    };
    parts.giftMark = [](bool on) { scene().getScreen<HomeLayer>(ScreenName::Home)->showGiftAlert(on); };
    parts.practiceMatchPause = [](bool pause) {
        auto* match = scene().getScreen<GameLayerPractice>(ScreenName::PracticeGame);
        if (pause)
            match->pause();
        else
            match->resume();
    };
    parts.playerRecord = [](const MPlayer& player) {
        scene().getScreen<ShopLayer>(ScreenName::Shop)->pushPlayerData(player);
    };
    parts.roomEvents = &roomEvents();
    parts.matchEvents = &matchEvents();
    parts.heldSeatEvents = &heldSeatEvents();
    return parts;
}
