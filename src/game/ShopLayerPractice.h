#pragma once
// ShopLayerPractice: the "pshop" screen. For now a stand-in: its background and music only.

#include "ui/StandInScreen.h"

class ShopLayerPractice : public StandInScreen {
public:
    static engine::RefPtr<ShopLayerPractice> create() { return engine::make<ShopLayerPractice>(); }
    ShopLayerPractice() : StandInScreen("pshop", "drawable/textures/bg-room.jpg", "raw/mu-room.mp3") {}

protected:
    ~ShopLayerPractice() override = default;
};
