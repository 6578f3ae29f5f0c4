#pragma once
// ToolScene: what the program runs in place of the main scene when a developer tool is asked for
// (--tool). It holds the one tool screen, forwards every tap the tool's own buttons leave to it,
// steps the map preview once a frame, and hands what the tool produces to ToolOutput.
//
// The preview starts its first sweep by itself as soon as its map is laid out, so a run without any
// input still produces a scan; a tap restarts the sweep.
//
// Main thread only.

#include "engine/scene/Layer.h"
#include "tools/DevTool.h"

#include <string>
#include <utility>

namespace engine {
class Scene;
}
class BaseLayer;

// Writes the tools' results: a "tool" trace event each, and the --tool-out file when there is one
// (the program has checked before the first frame that it can be written). A write that fails later
// is said on stderr; the trace still has the result.
class ToolOutput {
public:
    explicit ToolOutput(std::string path) : path_(std::move(path)) {}
    // The preview's result: the file holds the last scan only.
    void writeScan(const std::string& text);
    // The editor's result: one statement a line; the first of the run replaces what the file held.
    void addStatement(const std::string& text);

private:
    void write(const std::string& text, bool replace);

    std::string path_; // empty: the trace only
    bool started_ = false;
};

// The scene layer that hosts one developer tool.
class ToolScene : public engine::Layer {
public:
    // A scene with the tool's screen shown; `outPath` as DevToolConfig::outPath.
    static engine::RefPtr<engine::Scene> createScene(DevTool tool, int level, const std::string& outPath);

    ToolScene(DevTool tool, int level, const std::string& outPath);
    void update(float dt) override;

    DevTool getTool() const { return tool_; }
    BaseLayer& getScreen() const { return *screen_; }

protected:
    ~ToolScene() override = default;

private:
    engine::RefPtr<BaseLayer> createPreview(int level);
    engine::RefPtr<BaseLayer> createEditor();
    void addTouchListener();

    DevTool tool_;
    ToolOutput output_;
    engine::RefPtr<BaseLayer> screen_; // a child, held here too
};
