/*
 * Shows a white layer with a logo and a word while images load, then switches the director to the
 * next scene. The constructor builds the picture, requests the textures and sheets and schedules
 * update, which polls ResourceManager once a tick. When the images are done, update preloads the
 * audio, attaches the sheets and replaces the scene, in that order. The loadingPending_ flag keeps
 * that sequence from running a second time.
 */
#include "app/LoadingScene.h"

#include "app/GameScreens.h"
#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tools/DevTool.h"
#include "tools/ToolScene.h"

namespace {

const std::vector<std::string> kTextures = {
    "drawable/textures/bg-menu.jpg",        "drawable/textures/bg-room.jpg",
    "drawable/textures/bg-game.jpg",        "drawable/textures/tx-room.png",
    "drawable/textures/tx-leaderboard.png", "drawable/textures/tx-toast.png",
    "drawable/textures/tx-broadcast.png",   "drawable/textures/field-chat.png",
};
const std::vector<std::string> kSheets = {"objs2", "objs1", "objs0"};
constexpr const char* kSheetDirectory = "drawable/plists/";
constexpr const char* kLogo = "drawable/loading/logo.jpg";
// "Loading..." under the logo's picture, in its colour (design points).
constexpr engine::Vec2 kLoadingWordMiddle{640, 256};
constexpr float kLoadingFontSize = 22;
constexpr engine::Color3B kLoadingColour{186, 94, 16};

const std::vector<std::string> kMusic = {"raw/mu-room.mp3", "raw/mu-game.mp3"};
const std::vector<std::string> kEffects = {
    "raw/so-button.mp3",          "raw/so-explode.mp3",          "raw/so-fail.mp3",
    "raw/so-get-score.mp3",       "raw/so-get-special.mp3",      "raw/so-has-alert.mp3",
    "raw/so-has-message.mp3",     "raw/so-item-select.mp3",      "raw/so-pull-hook.mp3",
    "raw/so-purchase-failed.mp3", "raw/so-purchase-success.mp3", "raw/so-throw-bomb.mp3",
    "raw/so-throw-hook.mp3",      "raw/so-timing.mp3",           "raw/so-win.mp3",
};

} // namespace

engine::RefPtr<engine::Scene> LoadingScene::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(engine::make<LoadingScene>());
    return scene;
}

// The picture is built before loading is requested, and polling is scheduled last, so update finds
// both the flag set and the requests made.
LoadingScene::LoadingScene() {
    initialize();
    loadTextures();
    scheduleUpdate();
}

void LoadingScene::initialize() {
    loadingPending_ = true;
    addChild(engine::LayerColor::create({255, 255, 255, 255}), 0);
    auto logo = engine::Sprite::create(kLogo);
    logo->setPosition(640, 384);
    addChild(logo, 1);
    auto word = engine::Label::createWithTTF(LanguageManager::getString("txt_loading"), ResourceManager::kFont,
                                             kLoadingFontSize);
    word->setColor(kLoadingColour);
    // Anchoring on the middle makes the position below the word's centre, so a translation of
    // another length stays centred under the logo.
    word->setAnchorOnInk({0.5f, 0.5f});
    word->setPosition(kLoadingWordMiddle);
    addChild(word, 2);
}

void LoadingScene::loadTextures() {
    auto& resources = ResourceManager::getInstance();
    resources.loadTextures(kTextures);
    resources.loadPlists(kSheetDirectory, "png", kSheets);
}

void LoadingScene::loadSound() {
    for (const auto& file : kMusic)
        AudioManager::preloadMusic(file);
    for (const auto& file : kEffects)
        AudioManager::preloadSound(file);
}

void LoadingScene::update(float) {
    // Returns on each tick until the images are done, and again on a tick that might still come
    // after the hand-over.
    if (!ResourceManager::getInstance().isLoadTexturesDone() || !loadingPending_) return;
    loadSound();
    // The sheets are registered before the next scene is created, because its layers may look up
    // sprite frames while they are built.
    ResourceManager::getInstance().attachPlists();
    // With no tool chosen the game's own parts go into the main scene; otherwise the tool scene
    // gets the tool, its level and its output path, and gameSceneParts is not called.
    engine::Director::getInstance().replaceScene(
        DevToolConfig::tool == DevTool::None
            ? MainScene::createScene(gameSceneParts())
            : ToolScene::createScene(DevToolConfig::tool, DevToolConfig::level, DevToolConfig::outPath));
    loadingPending_ = false;
}
