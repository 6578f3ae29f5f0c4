#pragma once
// TextInputTarget: the one widget that receives typed text (an edit box or text field with focus).
//
// The widget that takes focus calls focus(); losing focus (or its destruction) clears it. The event
// dispatcher hands it text events (UTF-8, as typed), the Backspace key as deleteBackward and the
// Enter key as returnPressed; key listeners still see those keys too. The focused target is not
// owned here. Main thread only.

#include <string_view>

namespace engine {

// Interface of a widget that edits text.
class TextInputTarget {
public:
    TextInputTarget() = default;
    TextInputTarget(const TextInputTarget&) = delete;
    TextInputTarget& operator=(const TextInputTarget&) = delete;

    virtual void insertText(std::string_view utf8) = 0;
    // Removes the last character (a whole UTF-8 sequence).
    virtual void deleteBackward() = 0;
    // The Enter (return) key; does nothing unless the widget cares.
    virtual void returnPressed() {}

    // Makes this the target of typed text, replacing whichever had focus.
    void focus();
    // Gives up focus if this target has it.
    void blur();
    bool hasFocus() const { return focused_ == this; }

    static TextInputTarget* getFocused() { return focused_; }

protected:
    virtual ~TextInputTarget();

private:
    static inline TextInputTarget* focused_ = nullptr; // not owned; cleared when it is destroyed
};

} // namespace engine
