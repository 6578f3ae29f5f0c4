#pragma once
// Toast: the short message that drops to the centre of the screen (beside the dialog, while one is up),
// stays a moment and falls away. It only holds and shows the text; MainScene::showToast plays the
// alert, cuts a toast still on screen short and runs the movement. It is never hidden: between
// messages it rests above the top edge.
//
// Main thread only.

#include "core/ResourceManager.h"
#include "engine/scene/Label.h"
#include "scene/SceneOverlays.h"

#include <string>

// The toast's panel and its one line of text, shrunk to fit the panel when it is long.
class Toast : public TextNotice {
public:
    static constexpr const char* kTexture = "drawable/textures/tx-toast.png";
    static constexpr const char* kFont = ResourceManager::kFont;
    static constexpr float kFontSize = 32;                  // points
    static constexpr engine::Vec2 kRestPosition{640, 1152}; // design points: just above the top edge
    static constexpr float kTextInset = 40; // points kept clear at each end: the panel's rounded caps

    // Sets the text, shrunk to lie between the caps when it is wider.

    static engine::RefPtr<Toast> create(const std::string& text);
    void setText(const std::string& text) override;
    const std::string& getText() const { return textLabel->getString(); }

    engine::Label* textLabel = nullptr; // child: the sprite keeps it

protected:
    ~Toast() override = default;
};
