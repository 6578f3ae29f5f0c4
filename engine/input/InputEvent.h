#pragma once
// InputEvent: one raw input event in design points, as a backend or a script delivers it.

#include "engine/base/Math.h"
#include "engine/input/EventListener.h"

#include <string>

namespace engine {

// One touch, key or text event, before dispatch.
struct InputEvent {
    enum class Type { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text };

    Type type = Type::TouchDown;
    Vec2 location;                  // touch events, design points
    KeyCode key = KeyCode::Unknown; // key events
    std::string text;               // text events: UTF-8 typed into the focused text input
};

} // namespace engine
