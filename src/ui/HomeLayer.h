#pragma once
// HomeLayer: the "home" screen — the first screen after loading and the one a logged-out player comes
// back to. Its buttons: play (the online entry, dialog 1, which runs the online gate), practice (the
// practice shop), the leaderboard request, the sound switch, the settings (dialog 15), and the links
// out of the game (the maker's social page, its other games in the store, a mail to support). On the
// very first start it opens the how-to-play pages (dialog 16) once. It shows the version, a bobbing logo
// and fifty fireflies, and turns the back key into the exit question (or the rate question once the
// game has been launched five times and the player has not rated it).
//
// The gift button exists but is built hidden: the gift offer's state (DataHolder::hasGift, the mark)
// is kept up to date for the day the button is shown, and its action works when activated.
//
// Not here: what the dialogs do (the dialog manager), the leaderboard answer (the main scene's web
// client), the gift announcement (server discovery calls showGiftAlert).
// Main thread only: the buttons run in the input step, the back key comes through the main scene.

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"
#include "scene/BaseLayer.h"
#include "ui/FireFly.h"

#include <string>
#include <vector>

// The home screen.
class HomeLayer : public BaseLayer {
public:
    static constexpr int kFireFlyCount = 50;
    // From this many launches on, the back key asks for a rating instead of the exit question.
    static constexpr int kLaunchesBeforeRate = 5;
    static constexpr engine::Vec2 kLogoPosition{640, 430}; // design points, the logo's bottom centre
    static constexpr const char* kMailSubject = "Oremarsh";

    static engine::RefPtr<HomeLayer> create();
    HomeLayer();

    // Starts the room music, becomes the current screen, enables the buttons, shows the sound
    // switch's state, starts the logo and the fireflies. Nothing when already visible.
    void show(float) override;
    // Disables the buttons and stops the logo and the fireflies. Nothing when hidden.
    void hide(float) override;
    // With a dialog up: closes every overlay, nothing more. Otherwise the click, the interstitial
    // chance, and the exit or rate question.
    void onKeyBackReleased() override;
    void enable() override;
    void disable() override;

    // Lights and blinks (true) or hides and stops (false) the mark over the gift button.
    void showGiftAlert(bool on);
    bool isGiftAlertOn() const;
    // true: every firefly starts a new flight (and its blink); false: every firefly stops.
    void showFilies(bool fly);

    // The widgets, for tests and the screenshot tool. Children: the layer keeps them.
    engine::Menu* getMenu() const { return menu; }
    engine::MenuItemToggle* getSoundToggle() const { return soundToggle; }
    engine::MenuItemImage* getGiftButton() const { return giftButton; }
    engine::Sprite* getGiftAlert() const { return giftAlert; }
    // The profile's name, over the version; null for the data folder's own profile.
    engine::Label* getProfileLabel() const { return profileLabel; }
    engine::Sprite* getLogo() const { return logo; }
    const std::vector<engine::RefPtr<FireFly>>& getFireflies() const { return fireflies; }

protected:
    ~HomeLayer() override = default;

private:
    void initialize();
    void addBackground();
    void addTitle();
    void addProfileName();
    void addButtons();
    engine::RefPtr<engine::MenuItemImage> addButton(const std::string& frame, engine::Vec2 anchor,
                                                    engine::Vec2 position, void (HomeLayer::*action)());
    void addPlayCaption(engine::MenuItemImage& button);
    void addPracticeCaption(engine::MenuItemImage& button);
    void addGiftMark(engine::MenuItemImage& button);
    void startLogo();
    void offerHelpOnce();

    void onPlay();
    void onPractice();
    void onSettings();
    void onSocial();
    void onMoreGames();
    void onMail();
    void onLeaderboard();
    void onGift();
    void onSound();

    // Children: the layer keeps them.
    engine::Menu* menu = nullptr;
    engine::MenuItemToggle* soundToggle = nullptr; // state 0: sound on, 1: sound off
    engine::MenuItemImage* giftButton = nullptr;
    engine::Sprite* giftAlert = nullptr; // a child of the gift button
    engine::Label* profileLabel = nullptr; // child
    engine::Sprite* logo = nullptr;
    std::vector<engine::RefPtr<FireFly>> fireflies; // in creation order; also children
};
