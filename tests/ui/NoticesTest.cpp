// The notices: the broadcast banner's passes (time, start points, the end of the last one, a restart),
// the busy indicator's hold on all input, what the toast and the banner look like on screen, and the
// toast standing clear of a dialog.

#include "engine/director/Director.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "scene/MainScene.h"
#include "tests/support/GameFixture.h"
#include "ui/Broadcast.h"
#include "ui/DialogWidget.h"
#include "ui/ProgressWidget.h"
#include "ui/Toast.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kFramesPerSecond = 60;

class NoticesTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        boot();
        step(4 * kFramesPerSecond); // whatever start-up put on screen (a toast) has gone
        engine::Trace::setListener([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        engine::Trace::setListener(nullptr);
        GameFixture::TearDown();
    }
    // Steps until `seconds` have passed since the last restart() and returns the time really reached
    // (whole frames).
    float stepTo(float seconds) {
        const int target = static_cast<int>(std::lround(seconds * kFramesPerSecond));
        step(target - elapsedFrames_);
        elapsedFrames_ = target;
        return static_cast<float>(target) / kFramesPerSecond;
    }
    void restartClock() { elapsedFrames_ = 0; }
    int count(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : trace)
            n += line.find(fragment) != std::string::npos;
        return n;
    }
    // Gives the banner a text through the main scene and runs the frame that hands it over.
    Broadcast& broadcast(const std::string& text) {
        mainScene().showBroadcast(text, 0);
        step();
        restartClock();
        return *mainScene().getBroadcast();
    }

    std::vector<std::string> trace;

private:
    int elapsedFrames_ = 0;
};

// A text of the system face about `width` points wide (at most one character wider).
std::string textAbout(float width) {
    const std::string words = "Gold rush at the marsh! ";
    auto probe = engine::Label::createWithSystemFont("", "", Broadcast::kFontSize);
    std::string text;
    for (std::size_t i = 0; probe->getContentSize().width < width; ++i) {
        text += words[i % words.size()];
        probe->setString(text);
    }
    return text;
}

TEST_F(NoticesTest, BroadcastPassesTakeTwelveSecondsOrLongerForAWideTextThenTheBannerHides) {
    const float w = mainScene().getBroadcast()->getContentSize().width;
    ASSERT_GT(w, 2 * Broadcast::kCap);
    struct Case {
        const char* name;
        std::string text;
        float passSeconds;
        float tolerance;
    };
    const Case cases[] = {
        {"narrower than the banner", "News of the marsh", 12, 0},
        {"twice the banner's width", textAbout(2 * w), 24, 0.5f}, // 12 x L / w with L only about 2w
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broadcast& banner = broadcast(c.text);
        const engine::Label& label = *banner.textLabel;
        const float h = banner.getContentSize().height, L = label.getContentSize().width;
        const float T = banner.getPassTime();
        EXPECT_NEAR(T, c.passSeconds, c.tolerance);
        if (L > w) {
            EXPECT_FLOAT_EQ(T, 12 * L / w);
        }
        EXPECT_TRUE(banner.isVisible());
        EXPECT_EQ(label.getPosition(), engine::Vec2(w - Broadcast::kCap, h / 2));

        // Constant speed to -(L + 84); the first pass from w - 84, the later ones from w.
        const float end = -(L + Broadcast::kCap);
        for (float at : {0.25f * T, 0.5f * T, 1.5f * T, 2.75f * T}) {
            const float t = stepTo(at);
            const int pass = static_cast<int>(t / T);
            const float start = pass == 0 ? w - Broadcast::kCap : w, progress = std::fmod(t, T) / T;
            EXPECT_NEAR(label.getPosition().x, start + (end - start) * progress, 0.5f) << "at " << t << " s";
            EXPECT_FLOAT_EQ(label.getPosition().y, h / 2);
        }
        stepTo(3 * T - 2.0f / kFramesPerSecond);
        EXPECT_TRUE(banner.isVisible());
        stepTo(3 * T + 2.0f / kFramesPerSecond);
        EXPECT_FALSE(banner.isVisible()) << "the banner hides after the third pass";
    }
    EXPECT_EQ(count("\"event\":\"broadcast\""), 2);
}

TEST_F(NoticesTest, ANewBroadcastTextStartsOverAndAnEmptyOneChangesNothing) {
    Broadcast& banner = broadcast("first news");
    const float w = banner.getContentSize().width;
    stepTo(30); // in the third pass: the first text would be done 6 s from here
    broadcast("second news");
    EXPECT_EQ(banner.getText(), "second news");
    EXPECT_FLOAT_EQ(banner.textLabel->getPosition().x, w - Broadcast::kCap);

    stepTo(5);
    const float before = banner.textLabel->getPosition().x;
    mainScene().showBroadcast("", 0);
    stepTo(5 + 1.0f / kFramesPerSecond);
    EXPECT_EQ(banner.getText(), "second news");
    EXPECT_LT(banner.textLabel->getPosition().x, before) << "still scrolling, not started over";

    const float threePasses = 3 * Broadcast::kPassSeconds; // counted from the second text
    stepTo(threePasses - 2.0f / kFramesPerSecond);
    EXPECT_TRUE(banner.isVisible());
    stepTo(threePasses + 2.0f / kFramesPerSecond);
    EXPECT_FALSE(banner.isVisible());
}

// Counts what input reaches the running scene, in front of everything the game put there.
struct InputProbe {
    int touches = 0;
    int keys = 0;

    void attach(engine::Scene& scene) {
        auto node = engine::Node::create();
        auto touchListener = engine::TouchListener::create();
        touchListener->onTouchBegan = [this](const engine::Touch&) { return ++touches, false; };
        node->addEventListener(touchListener);
        auto keyListener = engine::KeyListener::create();
        keyListener->onKeyReleased = [this](engine::KeyCode) { ++keys; };
        node->addEventListener(keyListener);
        scene.addChild(node, 100);
    }
};

TEST_F(NoticesTest, WhileBusyNoTapOrKeyReachesAnythingAndTheSpinnerTurns) {
    InputProbe probe;
    probe.attach(*director().getRunningScene());
    auto& main = mainScene();
    ProgressWidget& busy = *main.getProgressWidget();
    main.showProgress();
    main.showProgress(); // already up: no second "busy" event, no second spin
    step();
    ASSERT_TRUE(busy.isVisible());
    EXPECT_FALSE(director().isInputEnabled());

    tap(640, 384);
    back();
    stepTo(0.75f);
    EXPECT_EQ(probe.touches, 0);
    EXPECT_EQ(probe.keys, 0);
    EXPECT_NEAR(busy.spinner->getRotation(), -180, 0.5f) << "one anticlockwise turn every 1.5 s";

    main.hideProgress();
    main.hideProgress();
    step();
    const float stoppedAt = busy.spinner->getRotation();
    tap(640, 384);
    back();
    step(30);
    EXPECT_FALSE(busy.isVisible());
    EXPECT_EQ(probe.touches, 1);
    EXPECT_EQ(probe.keys, 1);
    EXPECT_FLOAT_EQ(busy.spinner->getRotation(), stoppedAt) << "the spinner stops with the indicator";
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":true"), 1);
    EXPECT_EQ(count("\"event\":\"busy\",\"on\":false"), 1);
}

TEST_F(NoticesTest, ScreenshotShowsTheToastAtTheCentreAndTheBannerTextOnlyInsideItsStrip) {
    auto& main = mainScene();
    Broadcast& banner = *main.getBroadcast();
    banner.setText(""); // the banner as it looks with no text in the strip
    step();
    auto bare = capture();
    ASSERT_TRUE(bare);

    main.showBroadcast(textAbout(3 * banner.getContentSize().width), 0);
    step(9 * kFramesPerSecond); // the text now runs over the whole strip and both caps
    main.showToast("Not enough coins", 2);
    step(kFramesPerSecond / 2 + 1); // the toast has dropped in
    const std::string path = OREMARSH_BINARY_DIR "/notices-screenshot.png";
    ASSERT_TRUE(screenshot(path));
    auto shown = testsupport::readPicture(path);
    ASSERT_TRUE(shown);

    Toast& toast = *main.getToast();
    EXPECT_EQ(toast.getPosition(), engine::Vec2(640, 384));
    const engine::Rect panel = toast.getBoundingBox();
    int toastDiffers = 0, capDiffers = 0, stripDiffers = 0;
    for (float x = panel.origin.x + 4; x < panel.origin.x + panel.size.width - 4; x += 8)
        toastDiffers +=
            shown->at(x, 384 + panel.size.height / 2 - 4) != bare->at(x, 384 + panel.size.height / 2 - 4);
    const engine::Rect box = banner.getBoundingBox();
    for (float y = box.origin.y + 2; y < box.origin.y + box.size.height - 2; y += 2) {
        for (float dx = 1; dx < Broadcast::kCap - 1; dx += 2) {
            capDiffers += shown->at(box.origin.x + dx, y) != bare->at(box.origin.x + dx, y);
            capDiffers += shown->at(box.origin.x + box.size.width - dx, y) !=
                          bare->at(box.origin.x + box.size.width - dx, y);
        }
        for (float x = box.origin.x + Broadcast::kCap + 1;
             x < box.origin.x + box.size.width - Broadcast::kCap - 1; x += 2)
            stripDiffers += shown->at(x, y) != bare->at(x, y);
    }
    EXPECT_GT(toastDiffers, 70) << "the toast's panel covers the centre of the screen";
    EXPECT_EQ(capDiffers, 0) << "no text shows over the banner's end caps";
    EXPECT_GT(stripDiffers, 100) << "the text shows in the strip";
}

TEST_F(NoticesTest, AToastOfAnyLengthStaysBetweenThePanelsCaps) {
    Toast& toast = *mainScene().getToast();
    const engine::Rect panel = toast.getBoundingBox();
    const struct {
        std::string text;
        bool shrunk;
    } cases[] = {
        {"Not enough coins", false},
        {"Invalid characters in name or password.", true},
        {textAbout(4 * panel.size.width), true}, // a server's long message
        {"Not enough coins", false},             // back to full size after a long one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        mainScene().showToast(c.text, 2);
        step();
        const engine::Rect text = toast.textLabel->getBoundingBox();
        EXPECT_GE(text.minX(), Toast::kTextInset - 0.5f);
        EXPECT_LE(text.maxX(), panel.size.width - Toast::kTextInset + 0.5f);
        EXPECT_EQ(toast.textLabel->getScale() < 1.0f, c.shrunk);
    }
}

// "Your competitor is ready!" over the scores of the result, "Start! Grab that gold!" over the pause
// dialog's text: a toast never lies on a dialog's panel, whether it came first or the dialog did, and
// it stays its whole time where it can be read. The result, the coin packs (which rest higher), the
// practice pause and the login dialog (whose buttons hang below its panel).
TEST_F(NoticesTest, AToastStandsClearOfADialogWhicheverCameFirst) {
    constexpr int kDropFrames = kFramesPerSecond / 2 + 1;
    constexpr int kDialogFrames = 32; // asked for, posted, slid in
    MainScene& scene = mainScene();
    scene._hasServerInfo = scene._accessible = true;
    scene._forceUpdate = 3; // the login dialog may open
    for (int type : {4, 7, 12, 1}) {
        for (bool toastFirst : {true, false}) {
            SCOPED_TRACE("dialog " + std::to_string(type) + (toastFirst ? ", toast first" : ", dialog first"));
            MainScene& main = mainScene();
            if (toastFirst) {
                main.showToast("Your competitor is ready!", 2);
                step(kDropFrames);
            }
            main.showDialog(type);
            step(kDialogFrames);
            if (!toastFirst) main.showToast("Your competitor is ready!", 2);
            step(kDropFrames);
            const Dialog* dialog = main.getDialogWidget()->getCurrentDialog();
            ASSERT_TRUE(dialog && dialog->isType(type));
            const Toast& toast = *main.getToast();
            EXPECT_FALSE(toast.getBoundingBox().intersectsRect(dialog->getBoundingBox()));
            for (const auto& button : dialog->menu->getChildren()) {
                const engine::Rect own = button->getBoundingBox();
                const engine::Vec2 low = dialog->menu->convertToWorldSpace(own.origin);
                const engine::Vec2 high = dialog->menu->convertToWorldSpace({own.maxX(), own.maxY()});
                EXPECT_FALSE(toast.getBoundingBox().intersectsRect({low, {high.x - low.x, high.y - low.y}}))
                    << "over a button";
            }
            EXPECT_GE(toast.getBoundingBox().minY(), 0) << "on the screen";
            step(kFramesPerSecond + kFramesPerSecond / 2);
            EXPECT_GE(toast.getBoundingBox().minY(), 0) << "still there, two seconds after it moved";
            main.closeAllWidgets();
            step(4 * kFramesPerSecond);
        }
    }
}

} // namespace
