/*
 * Routes each input event to listeners found under the scene, or to the focused text input. A
 * touch down picks the claimers, and later moves and the up go to those alone. Callbacks may
 * change the tree or cancel the touch, so each pass walks a separate list, checks each target
 * again before calling it, and stops once the touch number has changed.
 */
#include "engine/input/EventDispatcher.h"

#include "engine/input/TextInputTarget.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// The cast is unchecked: the target must come from a collection made with the Touch kind, or from
// the claimers taken from one.
TouchListener& asTouch(const ListenerTarget& target) {
    return static_cast<TouchListener&>(*target.listener);
}

KeyListener& asKey(const ListenerTarget& target) {
    return static_cast<KeyListener&>(*target.listener);
}

} // namespace

void EventDispatcher::dispatch(const InputEvent& event, Node& scene) {
    switch (event.type) {
    case InputEvent::Type::TouchDown:
        touchDown(event.location, scene);
        break;
    case InputEvent::Type::TouchMove:
    case InputEvent::Type::TouchUp:
        touchMovedOrEnded(event, scene);
        break;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
        key(event, scene);
        break;
    case InputEvent::Type::Text:
        text(event);
        break;
    }
}

void EventDispatcher::touchDown(Vec2 location, Node& scene) {
    if (tracking_) return;
    tracking_ = true;
    // If this touch is number 5 and a callback cancels it, the number becomes 6. The loop then
    // ends, and the listener that cancelled is not added as a claimer even if it returned true.
    const std::uint64_t number = ++touchNumber_;
    touch_ = Touch{0, location, location, location};
    claimers_.clear();
    delivering_.clear();
    collectListeners(scene, EventListener::Kind::Touch, Reach::VisibleOnly, delivering_);
    for (const ListenerTarget& target : delivering_) {
        if (touchNumber_ != number) break; // a callback cancelled the touch
        TouchListener& listener = asTouch(target);
        if (!listener.onTouchBegan || !isReachable(target, scene, Reach::VisibleOnly)) continue;
        const bool claimed = listener.onTouchBegan(touch_);
        if (!claimed || touchNumber_ != number) continue;
        claimers_.push_back(target);
        if (listener.isSwallowTouches()) break;
    }
    delivering_.clear();
}

void EventDispatcher::touchMovedOrEnded(const InputEvent& event, Node& scene) {
    if (!tracking_) return;
    touch_.previousLocation = touch_.location;
    touch_.location = event.location;
    const bool ending = event.type == InputEvent::Type::TouchUp;
    const std::uint64_t number = touchNumber_;
    // A copy is walked because dropClaimer() and cancelTouch() change the claimers during the
    // loop.
    delivering_ = claimers_;
    for (const ListenerTarget& target : delivering_) {
        if (touchNumber_ != number) break; // a callback cancelled the touch
        TouchListener& listener = asTouch(target);
        if (!isAttached(*target.node, listener)) {
            dropClaimer(listener); // removed from its node: it hears nothing more
            continue;
        }
        if (!isReachable(target, scene, Reach::VisibleOnly)) {
            // Dropped before the callback, so a cancelTouch() made inside it does not tell this
            // listener a second time.
            dropClaimer(listener);
            if (listener.onTouchCancelled) listener.onTouchCancelled(touch_);
            continue;
        }
        const auto& callback = ending ? listener.onTouchEnded : listener.onTouchMoved;
        if (callback) callback(touch_);
    }
    delivering_.clear();
    // Skipped when a callback has cancelled the touch, since its state is already cleared.
    if (ending && touchNumber_ == number) reset();
}

// The focused input acts first and does not consume the key: listeners get Backspace and Enter as
// well. Releases go to listeners only.
void EventDispatcher::key(const InputEvent& event, Node& scene) {
    const bool pressed = event.type == InputEvent::Type::KeyDown;
    if (TextInputTarget* focused = TextInputTarget::getFocused(); focused && pressed) {
        if (event.key == KeyCode::Backspace) focused->deleteBackward();
        if (event.key == KeyCode::Enter) focused->returnPressed();
    }
    delivering_.clear();
    collectListeners(scene, EventListener::Kind::Key, Reach::VisibleOnly, delivering_);
    for (const ListenerTarget& target : delivering_) {
        if (!isReachable(target, scene, Reach::VisibleOnly)) continue;
        KeyListener& listener = asKey(target);
        const auto& callback = pressed ? listener.onKeyPressed : listener.onKeyReleased;
        if (callback) callback(event.key);
    }
    delivering_.clear();
}

void EventDispatcher::text(const InputEvent& event) {
    if (TextInputTarget* focused = TextInputTarget::getFocused(); focused && !event.text.empty()) {
        focused->insertText(event.text);
    }
}

// State is cleared before any callback, so a nested call returns at once and an outer pass sees
// the new number and stops. The claimers move to their own list because that outer pass may still
// be walking the delivery list. A hidden node is still told, as only attachment is checked.
void EventDispatcher::cancelTouch() {
    if (!tracking_) return;
    tracking_ = false;
    ++touchNumber_;
    cancelling_.clear();
    cancelling_.swap(claimers_);
    for (const ListenerTarget& target : cancelling_) {
        TouchListener& listener = asTouch(target);
        if (listener.onTouchCancelled && isAttached(*target.node, listener))
            listener.onTouchCancelled(touch_);
    }
    cancelling_.clear();
}

// Also the normal end of a touch after its up event. Changing the number stops any pass still
// running.
void EventDispatcher::reset() {
    tracking_ = false;
    ++touchNumber_;
    claimers_.clear();
}

void EventDispatcher::dropClaimer(const EventListener& listener) {
    std::erase_if(claimers_,
                  [&listener](const ListenerTarget& claimer) { return claimer.listener.get() == &listener; });
}

} // namespace engine
