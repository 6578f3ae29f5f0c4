#pragma once
// TextInputBox: what the edit box and the text field share — one line of UTF-8 text with a
// placeholder, a length limit counted in characters, optional masking (one bullet a character), the
// labels that show them, focus, and the keyboard.
//
// Typing: while the box has focus (openKeyboard, or a touch that starts on it: focus comes with the
// press, so a key typed before the mouse button is up already lands in the box) the event dispatcher
// hands it the typed text, Backspace and Enter. Inserted text loses its control characters
// and any bytes that are not UTF-8, and is cut to the room the limit leaves (whole characters).
// Backspace removes one whole character. Enter is the return key: what it does is the subclass's.
// Only one box has focus: opening the keyboard for one ends the editing of the other. A box that
// leaves the scene (or is destroyed) while editing stops editing and closes the keyboard without a
// word to its delegate, which is often the parent leaving with it.
//
// Touches: a box claims a touch that starts inside it but does not swallow it, so the owner's own
// touch handling (for instance closing the keyboard on a tap elsewhere) still sees every touch.
// setText never reports a change: only typing does.
//
// Looks: the text (or the placeholder while the text is empty) is drawn inside the box, vertically
// centred, aligned left with a padding, centred or right; a text too long for the box shows its end
// while editing and its beginning otherwise, clipped to the box. While the box has focus a caret
// blinks where the next character goes (shown steadily for a moment after each change) and a frame
// of the focus colour lines the box's edge, so the player sees which field takes the keys.
//
// Main thread only. The box owns its labels; delegates (in the subclasses) are not owned.

#include "engine/base/Color.h"
#include "engine/input/EventListener.h"
#include "engine/input/TextInputTarget.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"

#include <string>
#include <string_view>

namespace engine {

// Base of the single-line text widgets.
class TextInputBox : public Node, public TextInputTarget {
public:
    // Replaces the text (cleaned and cut like typed text); no change is reported.
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }

    void setPlaceholder(const std::string& text);
    const std::string& getPlaceholder() const { return placeholder_; }

    // A name ending in ".ttf" is a font file, anything else the system face (see Label::setFont).
    // Also the placeholder's font until setPlaceholderFont is called.
    void setFont(const std::string& fontFileOrSystemName, float fontSize);
    void setFontColor(Color3B color);
    void setPlaceholderFont(const std::string& fontFileOrSystemName, float fontSize);
    void setPlaceholderFontColor(Color3B color);
    // The frame lining the box while it has focus; the caret takes the text's colour.
    void setFocusColor(Color3B color);

    // Characters (code points); 0 or less means no limit. Shortens a text that is already longer.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    // Shows one bullet for each character instead of the text.
    void setMasked(bool masked);
    bool isMasked() const { return masked_; }

    // Starts editing (focus and the keyboard); nothing when already editing or when refused.
    void openKeyboard();
    // Ends editing; nothing when not editing or when refused.
    void closeKeyboard();
    bool isEditing() const { return hasFocus(); }

    // The label that shows the text (or its bullets) and the placeholder's label.
    Label* getTextLabel() const { return textLabel_.get(); }
    Label* getPlaceholderLabel() const { return placeholderLabel_.get(); }
    // The caret (a thin bar in the clipped area) and the focus frame; both hidden while not editing.
    Node* getCaret() const { return caret_.get(); }
    Node* getFocusFrame() const { return focusFrame_.get(); }

    void insertText(std::string_view utf8) final;
    void deleteBackward() final;
    void returnPressed() final;

    void setContentSize(Size size) override;
    void onExit() override;

protected:
    TextInputBox(TextHAlignment alignment, float padding);
    ~TextInputBox() override;

    // Without a fixed size, the box takes the size of what it shows.
    void setSizeFollowsText(bool follows);

    // Subclass decisions and notices; `text` is what is about to be inserted, or removed.
    virtual bool allowInsert(std::string_view) { return true; }
    virtual bool allowDelete(std::string_view) { return true; }
    virtual bool allowOpen() { return true; }
    virtual bool allowClose() { return true; }
    virtual void didBeginEditing() {}
    virtual void didEndEditing() {}
    virtual void didChangeText() {}
    virtual void didReturn() {}

private:
    void stopEditing();
    void dropFocus(); // ends editing without telling anyone
    void refresh();
    void placeLabels();
    void placeCaret();
    void drawFocusFrame();
    void showFocus(bool on);
    std::string cleaned(std::string_view text) const;

    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    bool masked_ = false;
    bool placeholderFontSet_ = false;
    bool sizeFollowsText_ = false;
    TextHAlignment alignment_;
    float padding_; // points between the box's side and left- or right-aligned text

    RefPtr<ClippingRectangleNode> clip_;
    RefPtr<Label> textLabel_;
    RefPtr<Label> placeholderLabel_;
    RefPtr<LayerColor> caret_;
    RefPtr<DrawNode> focusFrame_;
    Color3B focusColor_;
    RefPtr<TouchListener> touchListener_;
};

} // namespace engine
