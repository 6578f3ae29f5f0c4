/*
 * Starts the game in a chosen developer tool and collects what the tool hands out. SetUp()
 * installs a trace listener that stores the text of "tool" events in results_, bootTool() then
 * launches and steps frames until a ToolScene appears, and TearDown() removes the listener.
 */
#include "tests/tools/ToolFixture.h"

#include "engine/platform/Trace.h"
#include "engine/scene/Scene.h"
#include "tools/ToolScene.h"

#include <filesystem>
#include <rapidjson/document.h>

namespace {
constexpr int kBootFrameLimit = 120;

// The tool is a child of the running scene, not the scene itself; null until the loading screen
// has handed over.
ToolScene* runningToolScene() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* tool = dynamic_cast<ToolScene*>(child.get())) return tool;
    return nullptr;
}
} // namespace

void ToolFixture::SetUp() {
    GameFixture::SetUp();
    // Lines that are not JSON objects, or carry another event, are ignored.
    engine::Trace::setListener([this](const std::string& line) {
        rapidjson::Document event;
        event.Parse(line.c_str());
        if (event.IsObject() && event.HasMember("event") && event["event"] == "tool")
            results_.push_back(event["text"].GetString());
    });
}

void ToolFixture::TearDown() {
    // The listener captures `this`, so it must be gone before the fixture is destroyed.
    engine::Trace::setListener(nullptr);
    GameFixture::TearDown();
}

void ToolFixture::bootTool(DevTool tool) {
    // Set before launch(), so the choice is in place when the game starts.
    DevToolConfig::tool = tool;
    launch();
    for (int frame = 0; frame < kBootFrameLimit && !runningToolScene(); ++frame)
        step();
    ASSERT_NE(runningToolScene(), nullptr) << "the loading screen never handed over to the tool";
}

// Call it after bootTool() has succeeded; before that there is no scene to refer to.
ToolScene& ToolFixture::toolScene() {
    ToolScene* scene = runningToolScene();
    EXPECT_NE(scene, nullptr);
    return *scene;
}

std::string ToolFixture::screensFolder() {
    const std::string folder = OREMARSH_BINARY_DIR "/screens/tools";
    std::filesystem::create_directories(folder);
    return folder;
}
