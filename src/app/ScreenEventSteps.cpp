/*
 * Looks each screen up in the main scene on every call and dereferences the result, so the screen
 * must already exist. player() returns a copy, and pushPlayer() hands the shop a fresh one each
 * time.
 */
#include "app/ScreenEventSteps.h"

#include "core/DataHolder.h"
#include "engine/director/Director.h"
#include "game/GameLayer.h"
#include "scene/MainScene.h"
#include "ui/RoomLayer.h"
#include "ui/ShopLayer.h"

namespace screenevents {

RoomLayer& room() {
    return *scene().getScreen<RoomLayer>(ScreenName::Room);
}
ShopLayer& shop() {
    return *scene().getScreen<ShopLayer>(ScreenName::Shop);
}
GameLayer& game() {
    return *scene().getScreen<GameLayer>(ScreenName::Game);
}

MPlayer player() {
    return DataHolder::_player.get();
}

void pushPlayer() {
    shop().pushPlayerData(player());
}

void onMain(engine::Task&& work) {
    engine::Director::getInstance().runOnMainThread(std::move(work));
}

} // namespace screenevents
