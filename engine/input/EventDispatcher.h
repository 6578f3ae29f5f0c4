#pragma once
// EventDispatcher: delivers input events to the listeners of a scene's nodes, front-most first.
// Main thread only; runs in the input step of each frame. See EventListener.h for the rules.

#include "engine/input/InputEvent.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    // Delivers one event to the listeners under `scene`.
    void dispatch(const InputEvent& event, Node& scene);
    // Ends the touch in progress (its claimer gets onTouchCancelled), e.g. when input is switched off.
    void cancelTouch();
};

} // namespace engine
