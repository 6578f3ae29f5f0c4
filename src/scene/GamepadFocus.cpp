/*
 * Lets a gamepad work on-screen menu buttons. Direction keys move an outline from one button to
 * another, and PadA queues a tap at the outlined button's centre, or a Space key press when no
 * usable button is outlined. Which buttons count is worked out afresh from the node front_
 * returns, so a focus whose button was hidden, disabled or removed lapses at the next update.
 * Buttons are not called directly: the input goes through the Director's queue.
 */
#include "scene/GamepadFocus.h"

#include "engine/director/Director.h"
#include "engine/ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kOutlineMargin = 6;  // points around the button
constexpr float kOutlineWidth = 4;   // points
const engine::Color4B kOutlineColour{255, 214, 64, 255};
// Off the direction's line a button counts this much more than along it, so that "right" prefers the
// button straight to the right over a nearer one above it.
constexpr float kSidewaysWeight = 2;

// World coordinates, so that buttons under different parents can be compared and the result can
// serve as a tap location.
engine::Vec2 middle(const engine::Node& node) {
    const engine::Rect box = node.getWorldBoundingBox();
    return {box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
}

// Checks the node, its ancestors and the root itself; nodes above the root are not looked at. A
// node that is not under the root counts as not shown.
bool shownUpTo(const engine::Node& node, const engine::Node& root) {
    for (const engine::Node* at = &node; at; at = at->getParent()) {
        if (!at->isVisible()) return false;
        if (at == &root) return true;
    }
    return false;
}

// Depth first, an item before its own descendants. Hidden and disabled items are included;
// pressable() filters them out.
void collectItems(engine::Node& node, std::vector<engine::MenuItem*>& out) {
    for (const auto& child : node.getChildren()) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) out.push_back(item);
        collectItems(*child, out);
    }
}

engine::InputEvent event(engine::InputEvent::Type type) {
    engine::InputEvent input;
    input.type = type;
    return input;
}

} // namespace

engine::RefPtr<GamepadFocus> GamepadFocus::create(std::function<engine::Node*()> front) {
    auto focus = engine::make<GamepadFocus>(std::move(front));
    focus->initialize();
    return focus;
}

void GamepadFocus::initialize() {
    // Made before the listener and the update are set up, since outline() uses frame_ without a
    // null check.
    frame_ = engine::DrawNode::create();
    addChild(frame_);
    auto keys = engine::KeyListener::create();
    keys->onKeyPressed = [this](engine::KeyCode key) { onKey(key); };
    addEventListener(keys);
    scheduleUpdate();
}

void GamepadFocus::onKey(engine::KeyCode key) {
    switch (key) {
    case engine::KeyCode::PadUp:
        return move({0, 1});
    case engine::KeyCode::PadDown:
        return move({0, -1});
    case engine::KeyCode::PadLeft:
        return move({-1, 0});
    case engine::KeyCode::PadRight:
        return move({1, 0});
    case engine::KeyCode::PadA:
        return press();
    default:
        return;
    }
}

// Buttons a tap would press now: in front, shown, enabled, in an enabled menu, on the screen.
std::vector<engine::MenuItem*> GamepadFocus::pressable() const {
    std::vector<engine::MenuItem*> items;
    engine::Node* front = front_ ? front_() : nullptr;
    if (!front) return items;
    collectItems(*front, items);
    const engine::Rect screen(engine::Vec2(), engine::kDesignSize);
    std::erase_if(items, [&](engine::MenuItem* item) {
        const auto* menu = dynamic_cast<const engine::Menu*>(item->getParent());
        return !menu || !menu->isEnabled() || !item->isEnabled() || !shownUpTo(*item, *front) ||
               !screen.containsPoint(middle(*item));
    });
    return items;
}

void GamepadFocus::move(engine::Vec2 direction) {
    const auto items = pressable();
    if (items.empty()) return;
    // A focus that is no longer pressable counts as none: the search then starts at the screen
    // centre and takes the nearest button, whichever direction was pressed.
    const bool hasFocus = focused_ && std::find(items.begin(), items.end(), focused_.get()) != items.end();
    const engine::Vec2 from = hasFocus ? middle(*focused_) : engine::Vec2(engine::kDesignSize.width / 2,
                                                                          engine::kDesignSize.height / 2);
    engine::MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (engine::MenuItem* item : items) {
        if (item == focused_.get()) continue;
        const engine::Vec2 offset = middle(*item) - from;
        // The direction has length one, so the dot product is the distance along it and the cross
        // product the distance off its line.
        const float along = offset.x * direction.x + offset.y * direction.y;
        const float sideways = std::abs(offset.x * direction.y - offset.y * direction.x);
        if (hasFocus && along <= 0) continue; // not that way
        // Pressing right, a button at offset (200, 0) scores 200 and one at (100, 80) scores 100 +
        // 2 * 80 = 260, so the farther but straight one wins.
        const float score = hasFocus ? along + kSidewaysWeight * sideways : std::hypot(offset.x, offset.y);
        if (score < bestScore) bestScore = score, best = item;
    }
    // With nothing further that way, the focus stays where it is.
    if (best) focused_ = best;
    outline();
}

void GamepadFocus::press() {
    auto& director = engine::Director::getInstance();
    const auto items = pressable();
    if (!focused_ || std::find(items.begin(), items.end(), focused_.get()) == items.end()) {
        focused_ = nullptr;
        for (auto type : {engine::InputEvent::Type::KeyDown, engine::InputEvent::Type::KeyUp}) {
            auto space = event(type);
            space.key = engine::KeyCode::Space;
            director.queueInput(space);
        }
        return outline();
    }
    // Down and up are queued as a pair at the same point to make a complete tap. The location is
    // read before the focus is cleared below.
    for (auto type : {engine::InputEvent::Type::TouchDown, engine::InputEvent::Type::TouchUp}) {
        auto tap = event(type);
        tap.location = middle(*focused_);
        director.queueInput(tap);
    }
    focused_ = nullptr;
    outline();
}

void GamepadFocus::update(float) {
    if (focused_) {
        const auto items = pressable();
        if (std::find(items.begin(), items.end(), focused_.get()) == items.end()) focused_ = nullptr;
    }
    outline(); // the button may be sliding in with its dialog
}

void GamepadFocus::outline() {
    frame_->clear();
    if (!focused_) return;
    // A box from (100, 50) to (200, 90) gets an outline from (94, 44) to (206, 96).
    const engine::Rect box = focused_->getWorldBoundingBox();
    const float m = kOutlineMargin;
    const engine::Vec2 corners[] = {{box.minX() - m, box.minY() - m},
                                    {box.maxX() + m, box.minY() - m},
                                    {box.maxX() + m, box.maxY() + m},
                                    {box.minX() - m, box.maxY() + m}};
    frame_->drawPolygon(corners, engine::Color4B(0, 0, 0, 0), kOutlineWidth, kOutlineColour);
}
