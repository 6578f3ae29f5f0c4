/*
 * Covers the screen and turns a spinner while input is off. Visibility is the only state: show()
 * and hide() both test it first, so calls are not counted and one hide() ends any number of shows.
 */
#include "ui/ProgressWidget.h"

#include "core/ResourceManager.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/director/Director.h"
#include "engine/platform/Trace.h"
#include "engine/scene/LayerColor.h"

namespace {
const engine::Vec2 kSpinnerPosition{640, 384}; // design points: the centre of the screen
constexpr float kTurnDegrees = -360;           // anticlockwise on screen
} // namespace

engine::RefPtr<ProgressWidget> ProgressWidget::create() {
    auto widget = engine::make<ProgressWidget>();
    widget->addChild(engine::LayerColor::create({0, 0, 0, kDimming}), 0);
    auto spinner =
        engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame(kSpinnerFrame));
    spinner->setPosition(kSpinnerPosition);
    widget->addChild(spinner, 1);
    widget->spinner = spinner.get();
    // Starting hidden lets the first show() through and makes an early hide() harmless.
    widget->setVisible(false);
    return widget;
}

void ProgressWidget::show(float) {
    if (isVisible()) return;
    engine::Director::getInstance().setInputEnabled(false);
    // One turn per 1.5 s is 240 degrees a second; without the guard above, a repeated show() would
    // add a second rotation.
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnSeconds, kTurnDegrees)));
    setVisible(true);
    engine::Trace::emit("busy", {{"on", true}});
}

void ProgressWidget::hide(float) {
    if (!isVisible()) return;
    spinner->stopAllActions();
    engine::Director::getInstance().setInputEnabled(true);
    setVisible(false);
    engine::Trace::emit("busy", {{"on", false}});
}
