#pragma once
// ToolFixture: the game booted headless as `oremarsh --tool NAME` would run it — the loading screen,
// then the tool's scene in place of the main scene. Tool results are caught from the trace.
// Main thread only.

#include "tests/support/GameFixture.h"
#include "tools/DevTool.h"

#include <string>
#include <vector>

class ToolScene;

class ToolFixture : public testsupport::GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches with `tool` asked for and steps until its scene runs; fails the test otherwise.
    void bootTool(DevTool tool);
    ToolScene& toolScene();
    // The "text" of every "tool" trace event so far, in order.
    const std::vector<std::string>& toolResults() const { return results_; }
    // A folder in the build tree where the tests leave pictures of the tools for a person to look at.
    static std::string screensFolder();

private:
    std::vector<std::string> results_;
};
