#pragma once
// ShopLayer: the "shop" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class ShopLayer : public StandInScreen {
public:
    static engine::RefPtr<ShopLayer> create() { return engine::make<ShopLayer>(); }
    ShopLayer() : StandInScreen(ScreenName::Shop, "drawable/textures/bg-room.jpg", "raw/mu-room.mp3") {}
    // Lights or clears the chat-message alert of the shop.
    void hasMessage(bool) {}

protected:
    ~ShopLayer() override = default;
};
