#pragma once
// BaseWidget: the base of every overlay (dialog, chat, busy indicator) and of every screen.
// Touches reach a widget only when the main scene forwards them; the base versions do nothing.
// Main thread only.

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

// A full-screen layer with show/hide and forwarded input.
class BaseWidget : public engine::Layer {
public:
    BaseWidget() {
        setAnchorPoint({0, 0});
        setPosition(0, 0);
    }

    virtual void show(float) {}
    virtual void hide(float) {}
    virtual void onTouchBegan(const engine::Touch&) {}
    virtual void onTouchMoved(const engine::Touch&) {}
    virtual void onTouchEnded(const engine::Touch&) {}
    virtual void onKeyBackReleased() {}

protected:
    ~BaseWidget() override = default;
};
