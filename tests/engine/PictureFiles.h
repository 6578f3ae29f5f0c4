#pragma once
// Small picture and text files that asset tests write into their own temporary folder, and the
// screenshot checks of the picture-node tests.

#include "engine/base/Color.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace testsupport {

// Writes a width x height PNG whose pixel (x, y) (origin top left) is `colourAt(x, y)`; true on success.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::function<engine::Color4B(int x, int y)>& colourAt);
// A PNG of one colour.
bool writeSolidPng(const std::filesystem::path& path, int width, int height, engine::Color4B colour);
void writeText(const std::filesystem::path& path, const std::string& text);

// The colour the headless frame is cleared to.
constexpr engine::Color4B kBackground(0, 0, 0, 255);

// Whether `actual` matches `expected` in r, g and b within `tolerance` (alpha is not compared: a
// screenshot is opaque); the failure message shows both colours.
::testing::AssertionResult looksLike(engine::Color4B actual, engine::Color4B expected, int tolerance = 3);

// A headless fixture whose screenshots go to the test's own folder, so tests running in parallel
// processes never read one another's pictures.
class PictureFixture : public HeadlessFixture {
protected:
    // Draws the next frame and reads it back.
    std::optional<Picture> capturePicture();

    TempDirectory scratch_;
};

} // namespace testsupport
