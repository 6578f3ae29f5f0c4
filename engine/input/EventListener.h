#pragma once
// Input listeners: touch (one touch at a time) and key events, owned by the node they are added to.
//
// Dispatch walks the running scene front-most first (the reverse of drawing order). A touch listener
// whose onTouchBegan returns true claims the touch: it alone receives that touch's moves and end. A
// claiming listener that swallows stops the begin there; otherwise the begin goes on to nodes behind.
// Listeners of invisible nodes (or nodes under an invisible parent) and disabled listeners get nothing.
// A listener on a node gets events in the order listeners were added to that node. A claimer whose
// node leaves the tree, turns invisible or whose listener is disabled before the touch ends gets
// onTouchCancelled instead of the rest; a listener removed from its node gets nothing more. Callbacks
// may remove listeners and nodes, their own included.
// Callbacks run on the main thread, in the input step of the frame.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

#include <functional>

namespace engine {

class Node;

// One touch as the listeners see it.
struct Touch {
    int id = 0;
    Vec2 location;         // design points, this event
    Vec2 previousLocation; // design points, the event before
    Vec2 startLocation;    // design points, where the touch began
};

// Escape on the desktop and the Android back key are both Back (code 6).
// The Pad keys come from a game controller: its A button and its d-pad (its B button is Back and its
// X button is B).
enum class KeyCode {
    Unknown = 0,
    Back = 6,
    Space = 100,
    B,
    Enter,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    Tab,
    Q,
    Digit1, // Digit1 to Digit6 in order: the number row's 1 to 6
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    PadA,
    PadUp,
    PadDown,
    PadLeft,
    PadRight
};

// Base of the listeners a node owns; the kind says which dispatch serves it.
class EventListener : public Ref {
public:
    enum class Kind { Touch, Key, Contact };

    Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}
    ~EventListener() override = default;

private:
    Kind kind_;
    bool enabled_ = true;
};

// Touch callbacks (one touch at a time); unset callbacks are skipped. onTouchBegan returning true claims the
// touch.
class TouchListener : public EventListener {
public:
    static RefPtr<TouchListener> create() { return make<TouchListener>(); }
    TouchListener() : EventListener(Kind::Touch) {}

    std::function<bool(const Touch&)> onTouchBegan;
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

// Key callbacks go to every enabled key listener of visible nodes, front-most first.
class KeyListener : public EventListener {
public:
    static RefPtr<KeyListener> create() { return make<KeyListener>(); }
    KeyListener() : EventListener(Kind::Key) {}

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

} // namespace engine
