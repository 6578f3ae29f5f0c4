#include "app/AppDelegate.h"

#include "app/LoadingScene.h"
#include "core/AudioManager.h"
#include "core/DataHolder.h"
#include "engine/director/Director.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"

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
