#pragma once
// TextField: a single-line text input that asks its delegate before each change — opening and
// closing the keyboard, inserting typed text, deleting a character — and lets it refuse. The return
// key is offered to the delegate as an insertion of "\n"; unless refused, it ends the editing.
//
// Without dimensions the field is as large as what it shows (the text, or the placeholder); with
// dimensions it is that size and its text is aligned in it. See TextInputBox for typing, focus,
// touches and looks.
//
// Main thread only; delegate calls run there. The delegate is not owned: its owner removes it
// before it goes.

#include "engine/ui/TextInputBox.h"

#include <cstddef>
#include <string>

namespace engine {

class TextField;

// Asked by a text field before each change; returning true refuses it.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextField*) { return false; }
    virtual bool onTextFieldDetachWithIME(TextField*) { return false; }
    // `text` is what would be appended (`length` bytes), already cut to the length limit.
    virtual bool onTextFieldInsertText(TextField*, const char* /*text*/, std::size_t /*length*/) {
        return false;
    }
    // `text` is the character that would be removed (`length` bytes).
    virtual bool onTextFieldDeleteBackward(TextField*, const char* /*text*/, std::size_t /*length*/) {
        return false;
    }
};

// A single-line text input whose delegate may refuse changes.
class TextField : public TextInputBox {
public:
    // Sized by what it shows.
    static RefPtr<TextField> create(const std::string& placeholder, const std::string& fontFileOrSystemName,
                                    float fontSize);
    // A fixed size (points), the text aligned in it.
    static RefPtr<TextField> create(const std::string& placeholder, Size dimensions, TextHAlignment alignment,
                                    const std::string& fontFileOrSystemName, float fontSize);

    explicit TextField(TextHAlignment alignment);

    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

private:
    bool allowInsert(std::string_view text) override;
    bool allowDelete(std::string_view text) override;
    bool allowOpen() override;
    bool allowClose() override;
    void didReturn() override;

    TextFieldDelegate* delegate_ = nullptr; // not owned
};

} // namespace engine
