/*
 * Builds the screen of one developer tool, shows it at once and connects it: taps and frame steps
 * go in, results come out through callbacks. The preview runs by itself: once its map is laid out
 * a callback starts the sweep, frame steps turn the laser, and the finished scan is written. The
 * editor gets taps only and hands out each statement as it is finished. Either result is traced
 * first and then written to the file.
 */
#include "tools/ToolScene.h"

#include "engine/input/EventListener.h"
#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"
#include "tools/MapLayer.h"
#include "tools/MapPreview.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr const char* kPreviewName = "preview";
constexpr const char* kEditorName = "editor";

} // namespace

// --- output ---

void ToolOutput::writeScan(const std::string& text) {
    engine::Trace::emit("tool", {{"tool", kPreviewName}, {"text", text}});
    write(text, true);
}

void ToolOutput::addStatement(const std::string& text) {
    engine::Trace::emit("tool", {{"tool", kEditorName}, {"text", text}});
    write(text, !started_);
    // Set even when the write failed or there is no path, so later statements append.
    started_ = true;
}

void ToolOutput::write(const std::string& text, bool replace) {
    if (path_.empty()) return;
    std::ofstream file(path_, replace ? std::ios::trunc : std::ios::app);
    // A file that did not open fails this same test, so one message covers both cases.
    if (!(file << text << '\n'))
        std::fprintf(stderr, "oremarsh: cannot write the tool output file '%s'\n", path_.c_str());
}

// --- the host ---

engine::RefPtr<engine::Scene> ToolScene::createScene(DevTool tool, int level, const std::string& outPath) {
    auto scene = engine::Scene::create(); // contacts only: the physics world has no gravity
    scene->addChild(engine::make<ToolScene>(tool, level, outPath));
    return scene;
}

ToolScene::ToolScene(DevTool tool, int level, const std::string& outPath) : tool_(tool), output_(outPath) {
    screen_ = tool == DevTool::Editor ? createEditor() : createPreview(level);
    addChild(screen_);
    addTouchListener();
    screen_->show(0);
    scheduleUpdate();
}

engine::RefPtr<BaseLayer> ToolScene::createPreview(int level) {
    auto preview = GameLayerTest::create();
    preview->setLayoutIndex(level);
    // A plain pointer, because a RefPtr stored in the layer's own callback would make the layer
    // hold itself and never be released.
    GameLayerTest* layer = preview.get(); // the callbacks live in the layer they call, this one's child
    preview->onMapLaidOut = [layer] { layer->startSweep(); };
    preview->onScanResult = [this](const std::string& text) { output_.writeScan(text); };
    return preview;
}

engine::RefPtr<BaseLayer> ToolScene::createEditor() {
    auto editor = MapLayer::create();
    editor->onStatement = [this](const std::string& text) { output_.addStatement(text); };
    return editor;
}

// The tool's buttons claim and swallow their own taps before this listener sees them.
void ToolScene::addTouchListener() {
    auto touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](const engine::Touch&) { return true; };
    touches->onTouchEnded = [this](const engine::Touch& touch) {
        if (screen_->isVisible()) screen_->onTouchEnded(touch);
    };
    addEventListener(touches);
}

void ToolScene::update(float dt) {
    if (tool_ == DevTool::Preview) screen_->update(dt);
}
