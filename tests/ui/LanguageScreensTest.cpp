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
#include <algorithm>
#include <cctype>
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

// The first visible label under `node` showing `text`.
const engine::Label* findLabel(const engine::Node& node, const std::string& text) {
    if (!node.isVisible()) return nullptr;
    if (const auto* label = dynamic_cast<const engine::Label*>(&node); label && label->getString() == text) return label;
    for (const auto& child : node.getChildren())
        if (const auto* found = findLabel(*child, text)) return found;
    return nullptr;
}

// The visible labels under `node` that show a Latin letter.
void collectLatin(const engine::Node& node, std::vector<std::string>& latin) {
    if (!node.isVisible()) return;
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) {
        const std::string& text = label->getString();
        if (std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            latin.push_back(text);
    }
    for (const auto& child : node.getChildren())
        collectLatin(*child, latin);
}

// Where the glyphs of `label` are drawn, in world points.
engine::Rect worldInk(engine::Label& label) {
    const engine::Rect ink = label.getInkBox();
    const engine::Vec2 low = label.convertToWorldSpace({ink.minX(), ink.minY()});
    const engine::Vec2 high = label.convertToWorldSpace({ink.maxX(), ink.maxY()});
    return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

struct Language {
    const char* code;
    const char* shopTitle; // the shop's title in that language's table
    bool latin;            // written in Latin letters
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
        if (!GetParam().latin) {
            std::vector<std::string> latin;
            collectLatin(mainScene(), latin);
            EXPECT_TRUE(latin.empty()) << latin.size() << " texts left untranslated, first '" << latin.front() << "'";
        }
    }
    // The buttons' words are written by the game in its language, not baked into their pictures.
    void expectWordOnScreen(const char* key) {
        EXPECT_NE(findLabel(mainScene(), LanguageManager::getString(key)), nullptr) << key;
    }
};

TEST_P(LanguageScreensTest, HomeShopAndADialogShowEveryCharacter) {
    step(4 * 60); // the start-up notice comes and goes
    look("home");
    expectWordOnScreen("bt_play");
    openDialog(0);
    look("dialog");
    expectWordOnScreen("bt_leave");
    mainScene().closeAllWidgets();
    mainScene().showLayer("pshop");
    step(60);
    look("shop");
    expectWordOnScreen("txt_miner");
    EXPECT_EQ(LanguageManager::getString("txt_shop"), GetParam().shopTitle);
}

// Every face leaves its own room above and below its glyphs: the titles are placed by the glyphs
// themselves, centred on the middle of their banner and inside it.
TEST_P(LanguageScreensTest, TitlesStandCentredInsideTheirBanners) {
    constexpr float kTolerance = 1.5f; // points: the glyphs' pixels are whole
    openDialog(0);
    Dialog& dialog = *widget().getCurrentDialog();
    const engine::Size panel = dialog.getContentSize();
    const engine::Vec2 bannerMiddle = dialog.convertToWorldSpace({panel.width / 2, panel.height - Dialog::kBannerMiddle});
    const engine::Rect title = worldInk(*dialog.titleLabel);
    EXPECT_NEAR(title.midX(), bannerMiddle.x, kTolerance);
    EXPECT_NEAR(title.midY(), bannerMiddle.y, kTolerance);
    mainScene().closeAllWidgets();
    step(kGoneFrames);

    mainScene().showLayer("pshop");
    step(60);
    auto* shopTitle = const_cast<engine::Label*>(findLabel(mainScene(), LanguageManager::getString("txt_shop")));
    ASSERT_NE(shopTitle, nullptr);
    // The banner's gold frame: 26 to 88 points up its 100, clear of the ribbon's 45-point tails.
    const engine::Node& banner = *shopTitle->getParent();
    const engine::Vec2 low = banner.convertToWorldSpace({45, 26});
    const engine::Vec2 high = banner.convertToWorldSpace({banner.getContentSize().width - 45, 88});
    const engine::Rect frame(low.x, low.y, high.x - low.x, high.y - low.y);
    const engine::Rect shop = worldInk(*shopTitle);
    EXPECT_TRUE(inside(shop, frame)) << "the title spills out of its banner: " << shop.minY() << " to " << shop.maxY();
    EXPECT_NEAR(shop.midX(), frame.midX(), kTolerance);
    EXPECT_NEAR(shop.midY(), frame.midY(), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreensTest,
                         ::testing::Values(Language{"en", "Shop", true}, Language{"vi", "Cửa hàng", true},
                                           Language{"ja", "ショップ", false}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace
