#pragma once
// DialogFixture: the whole game booted headless, with effects and music switched on so that their
// trace events show, the trace collected, and helpers to open a dialog and press its buttons where a
// player would.
//
//   TEST_F(DialogTest, ExitLeaves) {
//       openDialog(0);                       // through MainScene::showDialog, slid in and resting
//       tapInMenu({0, 110});                 // the button at (0, 110) from the panel's bottom centre
//       EXPECT_TRUE(director().isEnding());
//   }
//
// Main thread only.

#include "core/AudioManager.h"
#include "engine/platform/Trace.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"
#include "ui/DialogWidget.h"

#include <string>
#include <vector>

namespace testsupport {

class DialogFixture : public GameFixture {
protected:
    // Frames for a dialog asked for now to be resting: the posting frame and 0.5 s.
    static constexpr int kSettleFrames = 31;
    // Frames for a closing dialog to be gone: 0.3 s and one to spare.
    static constexpr int kGoneFrames = 19;
    // The resting panel's bottom centre, the origin of its menu (design points).
    static inline const engine::Vec2 kMenuOrigin{640, 124};
    // Off every resting panel (which spans x 250-1030, y 124-644).
    static inline const engine::Vec2 kOutside{100, 700};

    void SetUp() override {
        GameFixture::SetUp();
        boot();
        step(4 * 60); // the start-up toast ("no response" offline) has come and gone
        AudioManager::SOUND_ENABLE = AudioManager::MUSIC_ENABLE = true;
        engine::Trace::setListener([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        GameFixture::TearDown();
    }

    DialogWidget& widget() const { return *MainScene::getInstance()->getDialogWidget(); }
    void openDialog(int type) {
        mainScene().showDialog(type);
        step(kSettleFrames);
    }
    // Shows a dialog built by the test, as the code that wires it would (the screen below disabled).
    void presentDialog(const engine::RefPtr<Dialog>& dialog) {
        mainScene().disableCurrentLayer();
        widget().present(dialog);
        step(kSettleFrames);
    }
    // A tap on the resting dialog's menu at `inMenu`, and the frame that handles it.
    void tapInMenu(engine::Vec2 inMenu) {
        tap(kMenuOrigin.x + inMenu.x, kMenuOrigin.y + inMenu.y);
        step();
    }
    void tapAt(engine::Vec2 point) {
        tap(point.x, point.y);
        step();
    }
    int shownType() const {
        const Dialog* current = widget().getCurrentDialog();
        return current ? current->getType() : -1;
    }
    // How many trace lines hold `fragment` (the JSON text, e.g. "\"event\":\"dialog\",\"type\":6").
    int count(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : trace)
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Dialogs built and shown.
    int countShownDialogs() const {
        int n = 0;
        for (const auto& line : trace)
            n += line.find("\"event\":\"dialog\"") != std::string::npos;
        return n;
    }
    static std::string dialogEvent(int type) {
        return "\"event\":\"dialog\",\"type\":" + std::to_string(type) + "}";
    }
    static std::string closedEvent(int type) {
        return "\"event\":\"dialog-closed\",\"type\":" + std::to_string(type) + "}";
    }
    // The position of `fragment`'s first line in the trace, or -1.
    int firstIndexOf(const std::string& fragment) const {
        for (std::size_t i = 0; i < trace.size(); ++i)
            if (trace[i].find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    std::vector<std::string> trace;
};

} // namespace testsupport
