#pragma once
// EventDispatcher: delivers input events to the listeners of a scene's nodes, front-most first.
// Main thread only; runs in the input step of each frame. See EventListener.h for the rules.
//
// Front-most first is the reverse of drawing order: for each node, its children with z >= 0 from the
// last drawn to the first, then the node's own listeners, then its children with z < 0 likewise. A
// touch down while a touch is in progress is ignored, as are moves and ups with no touch in progress.
// The listeners that claimed the touch (and their nodes) are kept alive until it ends.
//
// Touch state (one touch at a time):
//   state     event                       next
//   idle      down                        tracking (claimers = listeners that returned true)
//   idle      move / up                   idle (ignored)
//   tracking  move                        tracking (claimers get onTouchMoved)
//   tracking  up                          idle (claimers get onTouchEnded)
//   tracking  down                        tracking (ignored)
//   tracking  cancelTouch()               idle (claimers get onTouchCancelled)
// A claimer that is no longer reachable (node out of the tree or hidden, listener disabled) gets
// onTouchCancelled at the next move or up, and nothing after.
//
// Key and text events: KeyDown/KeyUp go to onKeyPressed/onKeyReleased of every key listener, front-
// most first; text goes to the focused TextInputTarget, which also gets Backspace (deleteBackward)
// and Enter (returnPressed) on KeyDown.

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/InputEvent.h"
#include "engine/input/ListenerTargets.h"

#include <cstdint>
#include <vector>

namespace engine {

class Node;

// Routes touches, keys and text to listeners and the focused text input.
class EventDispatcher {
public:
    // Delivers one event to the listeners under `scene`. Not to be called from a listener.
    void dispatch(const InputEvent& event, Node& scene);
    // Ends the touch in progress (its claimer gets onTouchCancelled), e.g. when input is switched off.
    // Safe inside a listener callback.
    void cancelTouch();
    // Forgets the touch in progress without calling anyone (tests reset the director with it).
    void reset();
    bool isTouchInProgress() const { return tracking_; }

private:
    void touchDown(Vec2 location, Node& scene);
    void touchMovedOrEnded(const InputEvent& event, Node& scene);
    void key(const InputEvent& event, Node& scene);
    void text(const InputEvent& event);
    void dropClaimer(const EventListener& listener);

    std::vector<ListenerTarget> claimers_;
    std::vector<ListenerTarget> delivering_; // scratch for one pass over listeners; keeps its capacity
    std::vector<ListenerTarget> cancelling_; // scratch of cancelTouch, which may run inside a pass
    Touch touch_;
    bool tracking_ = false;
    std::uint64_t touchNumber_ = 0; // changes whenever a touch begins or ends
};

} // namespace engine
