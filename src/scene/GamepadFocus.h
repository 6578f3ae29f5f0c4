#pragma once
// GamepadFocus: plays the game with a controller instead of a mouse. The d-pad moves a visible focus
// between the buttons of what is in front (the dialog when one shows, else the current screen); A
// presses the focused button as a tap on it would, or, with no focus shown, throws the hook as Space
// does. (B and X reach the game as the back key and B from the backend itself.)
//
// Frame by frame:
//   no focus   d-pad      -> the button nearest the screen's middle is focused and outlined
//   focused    d-pad      -> the nearest button that way, if any, is focused
//   focused    A          -> a tap at the button's middle (next frame); the focus goes
//   no focus   A          -> Space pressed and released (next frame)
//   focused    the button can no longer be pressed (hidden, disabled, covered by a dialog) -> no focus
//
// A child of the main scene; main thread only.

#include "engine/input/EventListener.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/ui/MenuItem.h"

#include <functional>
#include <vector>

// The controller's focus over the buttons in front.
class GamepadFocus : public engine::Node {
public:
    // `front` names the node whose buttons can take the focus now (the dialog or the screen).
    static engine::RefPtr<GamepadFocus> create(std::function<engine::Node*()> front);

    engine::MenuItem* getFocused() const { return focused_.get(); }

    explicit GamepadFocus(std::function<engine::Node*()> front) : front_(std::move(front)) {}
    void update(float dt) override;

protected:
    ~GamepadFocus() override = default;

private:
    void initialize();
    void onKey(engine::KeyCode key);
    void move(engine::Vec2 direction);
    void press();
    std::vector<engine::MenuItem*> pressable() const;
    void outline();

    std::function<engine::Node*()> front_;
    engine::RefPtr<engine::MenuItem> focused_;
    engine::RefPtr<engine::DrawNode> frame_; // the outline, drawn over everything
};
