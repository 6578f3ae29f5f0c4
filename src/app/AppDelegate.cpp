/*
 * Fills the process-wide singletons and statics from one ProcessSetup, then answers the engine's
 * launch, background and foreground calls. The class keeps no state of its own: what one call
 * leaves for the next lives in those shared owners. The background and foreground handlers mirror
 * each other, so a change to one usually needs its opposite in the other.
 */
#include "app/AppDelegate.h"

#include "app/LoadingScene.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "core/GameConfig.h"
#include "core/LanguageManager.h"
#include "core/Natives.h"
#include "core/ResourceManager.h"
#include "core/Startup.h"
#include "engine/assets/FileUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"

#include <memory>

void AppDelegate::resetProcessState() {
    DataHolder::reset();
    AudioManager::reset();
    GameConfig::reset();
    DevToolConfig::reset();
    ResourceManager::getInstance().reset();
    Startup::markSetUp();
}

bool AppDelegate::setUpProcess(const ProcessSetup& setup) {
    resetProcessState();

    engine::FileUtils::getInstance().setAssetRoot(setup.assetsDir.string());
    // The result is only kept here and returned at the end, so an unreadable settings file does
    // not cut the remaining steps short.
    const bool settingsRead = engine::Settings::getInstance().open(setup.dataDir);
    engine::CredentialStore::getInstance().open(setup.dataDir);

    GameConfig::apiBaseUrl = setup.apiUrl;
    GameConfig::firstScreen = setup.firstScreen;
    GameConfig::profileName = setup.profileName;
    DevToolConfig::tool = setup.tool;
    DevToolConfig::level = setup.toolLevel;
    DevToolConfig::outPath = setup.toolOut;

    // The first language present wins: setup.language, then the stored choice, then the desktop's.
    // The stored choice is looked up even when setup.language is set, because value_or evaluates
    // its argument first.
    LanguageManager::choose(setup.language.value_or(LanguageManager::storedLanguage().value_or(setup.desktopLanguage)));
    Natives::setHost(std::make_shared<DesktopHost>(setup.store)); // host calls become trace events
    return settingsRead;
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The view (1280 x 768, show all) and the 1/60 s frame are the engine's fixed set-up.
    engine::Director::getInstance().runWithScene(LoadingScene::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance().pause();
    AudioManager::stopAllSound();
    DataHolder::is_hide = true;
    engine::Trace::emit("background");
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance().resume();
    AudioManager::resumeMusic();
    DataHolder::is_hide = false;
    engine::Trace::emit("foreground");
}
