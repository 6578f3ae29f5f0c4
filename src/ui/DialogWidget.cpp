#include "ui/DialogWidget.h"

#include "core/AudioManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/Composites.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Tweens.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <cassert>

namespace {

// The smallest rectangle holding both.
engine::Rect unite(const engine::Rect& a, const engine::Rect& b) {
    const float minX = std::min(a.minX(), b.minX()), minY = std::min(a.minY(), b.minY());
    const float maxX = std::max(a.maxX(), b.maxX()), maxY = std::max(a.maxY(), b.maxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

constexpr int kDimDepth = 0, kDialogDepth = 1;
constexpr const char* kMatchMusic = "raw/mu-game.mp3";

// A dialog on its way out takes no more presses: a double click would run its button twice, and a
// click on it while a new one slides in would close the new one.
void stopAnswering(Dialog& dialog) {
    if (dialog.menu) dialog.menu->setEnabled(false);
}

engine::RefPtr<engine::FiniteTimeAction> slideOut() {
    return engine::EaseQuarticActionIn::create(
        engine::MoveTo::create(DialogWidget::kSlideOutSeconds, DialogWidget::kBelowScreen));
}

} // namespace

engine::RefPtr<DialogWidget> DialogWidget::create(const DialogTable& table,
                                                  std::function<void()> screenFreed) {
    auto widget = engine::make<DialogWidget>(table, std::move(screenFreed));
    widget->initialize();
    return widget;
}

DialogWidget::DialogWidget(const DialogTable& table, std::function<void()> screenFreed)
    : table_(table), screenFreed_(std::move(screenFreed)) {}

void DialogWidget::initialize() {
    auto layer = engine::LayerColor::create({0, 0, 0, kDimOpacity});
    addChild(layer, kDimDepth);
    dim = layer.get();
    setVisible(false);
}

void DialogWidget::show(DialogType type, const std::string& userName, const std::string& password,
                        const RoundResult* round) {
    const DialogKind* kind = table_.find(type);
    const bool allowed = kind && (kind->gate == DialogGate::None || table_.onlineGate());
    if (allowed) {
        assert(kind->build && "a dialog table row without a builder");
        present(kind->build(*this, {type, userName, password, round}), kind->restY);
        return;
    }
    if (!isVisible()) screenFreed_(); // nothing came up: the screen below must not stay dead
}

bool DialogWidget::checkWarning() {
    return table_.checkWarning();
}

void DialogWidget::present(const engine::RefPtr<Dialog>& dialog, float restY) {
    if (dialogs.size() == 2) dropDialog(dialogs.front().get()); // still sliding out: gone at once
    addChild(dialog, kDialogDepth);
    dialogs.push_back(dialog);
    restY_ = restY;
    dialog->setPosition(kAboveScreen);
    dialog->runAction(engine::EaseQuarticActionOut::create(
        engine::MoveTo::create(kSlideInSeconds, {kAboveScreen.x, restY})));
    if (dialogs.size() == 2) remove(dialogs.front().get());
    dim->stopAllActions();
    dim->setOpacity(kDimOpacity);
    setVisible(true);
    engine::Trace::emit("dialog", {{"type", dialog->getType()}});
    if (presented_) presented_();
}

// The panel and its buttons, which may stand out of it (the account dialogs' hang over its bottom edge).
std::optional<engine::Rect> DialogWidget::getRestingBox() const {
    const Dialog* dialog = getCurrentDialog();
    if (!dialog) return std::nullopt;
    engine::Rect box = dialog->getBoundingBox();
    for (const auto& button : dialog->menu->getChildren()) {
        const engine::Rect own = button->getBoundingBox();
        const engine::Vec2 low = convertToNodeSpace(dialog->menu->convertToWorldSpace(own.origin));
        const engine::Vec2 high = convertToNodeSpace(dialog->menu->convertToWorldSpace({own.maxX(), own.maxY()}));
        box = unite(box, engine::Rect(low, engine::Size(high.x - low.x, high.y - low.y)));
    }
    box.origin.y += restY_ - dialog->getPosition().y;
    return box;
}

void DialogWidget::hide(float) {
    Dialog* current = getCurrentDialog();
    if (!isVisible() || !current || current == closing_) return;
    closing_ = current;
    stopAnswering(*current);
    dim->stopAllActions();
    dim->runAction(engine::FadeOut::create(kSlideOutSeconds));
    current->stopAllActions();
    current->runAction(
        engine::Sequence::create({slideOut(), engine::CallFunc::create([this] { finishClosing(); })}));
}

void DialogWidget::finishClosing() {
    dim->setOpacity(kDimOpacity);
    screenFreed_();
    setVisible(false);
    while (!dialogs.empty())
        dropDialog(dialogs.front().get());
}

void DialogWidget::remove(Dialog* dialog) {
    if (dialog == closing_) closing_ = nullptr; // replaced while closing: the widget stays up
    stopAnswering(*dialog);
    dialog->stopAllActions();
    // The action manager keeps the dialog alive while its slide runs, so the raw pointer stays good.
    dialog->runAction(engine::Sequence::create(
        {slideOut(), engine::CallFunc::create([this, dialog] { dropDialog(dialog); })}));
}

void DialogWidget::dropDialog(Dialog* dialog) {
    auto it = std::find_if(dialogs.begin(), dialogs.end(),
                           [dialog](const engine::RefPtr<Dialog>& kept) { return kept.get() == dialog; });
    if (it == dialogs.end()) return;
    if (dialog == closing_) closing_ = nullptr;
    const int type = dialog->getType();
    engine::RefPtr<Dialog> keep = *it; // alive until this call ends, even when its own action runs it
    dialogs.erase(it);
    keep->removeFromParent();
    engine::Trace::emit("dialog-closed", {{"type", type}});
}

void DialogWidget::onTouchEnded(const engine::Touch& touch) {
    Dialog* dialog = getCurrentDialog();
    if (!isVisible() || !dialog || dialog == closing_) return;
    if (dialog->getBoundingBox().containsPoint(convertToNodeSpace(touch.location)))
        dialog->onTouchEnded(touch);
    else
        dismiss();
}

bool DialogWidget::dismiss() {
    Dialog* dialog = getCurrentDialog();
    if (!isVisible() || !dialog || dialog == closing_ || !dialog->canHideTouched()) return false;
    // The leave question paused the match music; closing it without a choice goes back to the match.
    if (dialog->isType(DialogType::LeaveGame)) AudioManager::playMusic(kMatchMusic, 1.0f, true);
    if (dialog->dismissAction)
        dialog->dismissAction();
    else
        hide(0);
    return true;
}

bool DialogWidget::takeKey(engine::KeyCode key) {
    Dialog* dialog = getCurrentDialog();
    return isVisible() && dialog && dialog != closing_ && dialog->takeKey(key);
}
