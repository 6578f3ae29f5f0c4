/*
 * Packs the screens, overlays, event tables and a few callbacks into one MainSceneParts value for
 * the main scene's builder. gameSceneParts stores only functions and table addresses, so calling
 * it builds no layer: screens and overlays are made when the receiver calls buildScreens and
 * buildOverlays. The callbacks look their screen up by name through scene() each time they run, so
 * they need a main scene with its screens already registered.
 */
#include "app/GameScreens.h"

#include "app/ScreenEvents.h"
#include "game/GameLayer.h"
#include "game/GameLayerPractice.h"
#include "game/ShopLayerPractice.h"
#include "ui/Broadcast.h"
#include "ui/ChatWidget.h"
#include "ui/DialogTable.h"
#include "ui/DialogWidget.h"
#include "ui/HomeLayer.h"
#include "ui/ProgressWidget.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"
#include "ui/Toast.h"

#include <cassert>

namespace {

constexpr const char* kWelcomeBroadcast = "Welcome to Brindlecove !";
constexpr int kWelcomeRepeats = 3;

// Gives each screen class the same function signature by converting its pointer to a base layer
// pointer, so one table can hold them all.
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
        // A row that pairs a name with the wrong class stops here; with NDEBUG defined the check
        // is gone.
        assert(screens.back()->getLayerName() == screenName(builder.screen) &&
               "a screen built under another name");
    }
    return screens;
}

SceneOverlays makeOverlays(const OverlayHooks& hooks) {
    // Made ahead of the return because the presented hook must be set on the widget before it goes
    // into the aggregate.
    auto dialogs = DialogWidget::create(dialogTable(), hooks.screenFreed);
    dialogs->setPresentedHook(hooks.dialogPresented);
    return {.toast = Toast::create(""),
            .toastRest = Toast::kRestPosition,
            .broadcast = Broadcast::create(kWelcomeBroadcast, kWelcomeRepeats),
            .progress = ProgressWidget::create(),
            .dialogs = dialogs,
            .chat = ChatWidget::create(hooks.screenFreed)};
}

} // namespace

MainSceneParts gameSceneParts() {
    MainSceneParts parts;
    parts.buildOverlays = &makeOverlays;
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
    // Only addresses are kept, so the event tables must outlive the parts.
    parts.roomEvents = &roomEvents();
    parts.matchEvents = &matchEvents();
    parts.heldSeatEvents = &heldSeatEvents();
    return parts;
}
