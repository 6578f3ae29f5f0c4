#pragma once
// Broadcast: the banner at the top of the screen through which a news text scrolls from right to left
// a few times. Only the strip between the banner's two end caps (kCap points from each end) shows the
// text: it enters at the strip's right end and leaves at its left.
//
// setText shows the banner and runs `repeats` passes, then hides it again. A pass moves the text at a
// constant speed from its start to where its right end has left the strip, in kPassSeconds, or longer
// for a text wider than the banner (kPassSeconds × L / w, L the text's width, w the banner's), so a
// long text does not race. The first pass starts at the strip's right end, the later ones just beyond
// the banner. A new text while one scrolls starts over with the new one.
//
// Not here: ignoring an empty text (MainScene::showBroadcast does). Main thread only.

#include "engine/scene/Label.h"
#include "scene/SceneOverlays.h"

#include <string>

// The scrolling news banner.
class Broadcast : public TextNotice {
public:
    static constexpr const char* kTexture = "drawable/textures/tx-broadcast.png";
    static constexpr float kCap = 84;         // points: width of each end cap, where no text shows
    static constexpr float kPassSeconds = 12; // one pass of a text no wider than the banner
    static constexpr float kFontSize = 32;    // points, system face

    // Starts hidden, `text` waiting at the strip's right end.
    static engine::RefPtr<Broadcast> create(const std::string& text, int repeats);
    void setText(const std::string& text) override;
    const std::string& getText() const { return textLabel->getString(); }
    // Seconds one pass of the current text takes.
    float getPassTime() const;

    engine::Label* textLabel = nullptr; // child of the clipped holder: the tree keeps it
    int repeats = 0;                    // passes of each text

protected:
    ~Broadcast() override = default;

private:
    void placeAtStart();
};
