#pragma once
// EditBox: a single-line text box of a fixed size, with an optional stretchable background, that
// reports to a delegate when editing begins and ends, when the typed text changes and when the return
// key is pressed. The return key first tells the delegate, then ends the editing.
//
// The keyboard hints (capitals, the return key's label) are kept for the phone's keyboard; the
// desktop's keyboard has neither, so they change nothing here. Password input masks the text.
// See TextInputBox for typing, focus, touches and looks.
//
// Main thread only; delegate calls run there, in the input step of a frame (or inside the call that
// opened or closed the keyboard). The delegate is not owned: its owner removes it before it goes.

#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/TextInputBox.h"

#include <string>

namespace engine {

class EditBox;

// What an edit box tells its owner.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    // After each typed insertion or deletion, with the whole new text.
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// A fixed-size single-line text input.
class EditBox : public TextInputBox {
public:
    enum class InputFlag { Plain, Password, CapitalizeAllCharacters };
    enum class ReturnType { Default, Done, Send, Search, Go };

    // `size` in points; the background, when given, is stretched over it and drawn behind the text.
    static RefPtr<EditBox> create(Size size, const RefPtr<Scale9Sprite>& background = nullptr);

    EditBox(Size size, const RefPtr<Scale9Sprite>& background);

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Password masks the text; the others are keyboard hints.
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }

    Scale9Sprite* getBackground() const { return background_.get(); }
    void setContentSize(Size size) override;

private:
    void didBeginEditing() override;
    void didEndEditing() override;
    void didChangeText() override;
    void didReturn() override;

    EditBoxDelegate* delegate_ = nullptr; // not owned
    InputFlag inputFlag_ = InputFlag::Plain;
    ReturnType returnType_ = ReturnType::Default;
    RefPtr<Scale9Sprite> background_;
};

} // namespace engine
