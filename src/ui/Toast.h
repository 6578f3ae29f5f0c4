#pragma once
// Toast: the short message that drops to the centre of the screen and leaves again; the main scene
// moves it. For now a stand-in that keeps its text.

#include "engine/scene/Node.h"

#include <string>

class Toast : public engine::Node {
public:
    static engine::RefPtr<Toast> create(const std::string& text) {
        auto toast = engine::make<Toast>();
        toast->setText(text);
        return toast;
    }
    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }

protected:
    ~Toast() override = default;

private:
    std::string text_;
};
