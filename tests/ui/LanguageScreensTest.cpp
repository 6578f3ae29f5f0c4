// The home screen, the practice shop and a dialog in each language the game speaks. The pictures are
// written to screens/languages/ in the build folder for a person to look at; the test checks what a
// program can: every character of every text on screen has a glyph in the face it is drawn with (no
// boxes), and the texts are those of the language.

#include "core/LanguageManager.h"
#include "core/ResourceManager.h"
#include "engine/assets/FontCache.h"
#include "engine/scene/Label.h"
#include "scene/MainScene.h"
#include "tests/support/CodePoints.h"
#include "tests/ui/DialogFixture.h"

#include <SDL_ttf.h>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every visible label under `node`, with the characters its face lacks.
void collectMissingGlyphs(const engine::Node& node, std::vector<std::string>& missing) {
    if (!node.isVisible()) return;
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) {
        auto& fonts = engine::FontCache::getInstance();
        const int size = int(std::lround(label->getFontSize()));
        TTF_Font* face = label->getFontFile().empty() ? fonts.getSystemFont(size) : fonts.getFont(label->getFontFile(), size);
        for (char32_t point : testsupport::codePoints(label->getString()))
            if (point != U'\n' && (!face || !TTF_GlyphIsProvided32(face, point)))
                missing.push_back("'" + label->getString() + "' (U+" + std::to_string(unsigned(point)) + ")");
    }
    for (const auto& child : node.getChildren())
        collectMissingGlyphs(*child, missing);
}

struct Language {
    const char* code;
    const char* shopTitle; // the shop's title in that language's table
};

class LanguageScreensTest : public testsupport::DialogFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        startInLanguage(*LanguageManager::languageOfCode(GetParam().code));
        DialogFixture::SetUp();
        std::filesystem::create_directories(OREMARSH_BINARY_DIR "/screens/languages");
    }
    void TearDown() override {
        DialogFixture::TearDown();
        LanguageManager::choose(LanguageManager::kEnglish);
    }
    // Writes the screen's picture and lists the characters drawn without a glyph.
    void look(const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(screenshot(OREMARSH_BINARY_DIR "/screens/languages/" + what + "-" + GetParam().code + ".png"));
        std::vector<std::string> missing;
        collectMissingGlyphs(mainScene(), missing);
        EXPECT_TRUE(missing.empty()) << missing.size() << " characters without a glyph, first " << missing.front();
    }
};

TEST_P(LanguageScreensTest, HomeShopAndADialogShowEveryCharacter) {
    step(4 * 60); // the start-up notice comes and goes
    look("home");
    openDialog(0);
    look("dialog");
    mainScene().closeAllWidgets();
    mainScene().showLayer("pshop");
    step(60);
    look("shop");
    EXPECT_EQ(LanguageManager::getString("txt_shop"), GetParam().shopTitle);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreensTest,
                         ::testing::Values(Language{"en", "Shop"}, Language{"vi", "Cửa hàng"},
                                           Language{"ja", "ショップ"}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace
