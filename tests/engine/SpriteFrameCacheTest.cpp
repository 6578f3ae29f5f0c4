// Frame lists: parsing, the image found beside the list, a later sheet overriding names, and files
// that are broken in the ways a hand-edited or half-written list can be.

#include "engine/assets/SpriteFrameCache.h"

#include "engine/assets/TextureCache.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/Texture.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test writes real lists and images into its own temporary folder and reads them back through
// a frame cache of its own, so no frame registered by one test can be found by another.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // The texture cache gets a poster closure that captures this and forwards to queue_. No test
    // here runs the queue, since adding a list loads its image before the call returns.
    SpriteFrameCacheTest()
        : textures_([this](std::function<void()> c) { queue_.post(std::move(c)); }), frames_(textures_) {
        fs::create_directories(folder_.path() / "plists");
    }

    std::string path(const std::string& relative) const { return (folder_.path() / relative).string(); }
    // ASSERT_TRUE leaves only this helper when the write fails. The test goes on and then fails at
    // its own checks.
    void sheet(const std::string& relative, int width, int height) {
        ASSERT_TRUE(testsupport::writeSolidPng(path(relative), width, height, Color4B(200, 100, 50, 255)));
    }
    void list(const std::string& relative, const std::string& xml) {
        testsupport::writeText(path(relative), xml);
    }

    // The order of these members matters. textures_ posts to queue_ and frames_ is built on
    // textures_, so each comes after what it uses. Destruction runs backwards, which removes the
    // folder last.
    testsupport::TempDirectory folder_;
    MainThreadQueue queue_;
    TextureCache textures_;
    SpriteFrameCache frames_;
};

// The image attribute holds a bare file name, which is resolved against the folder of the list and
// not the working directory. The second frame ends at 64 + 220 = 284 of 300 across and at 4 + 96 =
// 100 of 100 down, so it touches the bottom edge and still counts as inside.
TEST_F(SpriteFrameCacheTest, RegistersEveryFrameWithTheSheetFoundBesideTheList) {
    sheet("plists/objs0.png", 300, 100);
    list("plists/objs0.plist", R"(<?xml version="1.0"?>
<frames image="objs0.png">
  <frame name="gold-1.png" x="0" y="0" w="64" h="58"/>
  <frame name="bt-play.png" x="64" y="4" w="220" h="96"/>
</frames>)");

    ASSERT_TRUE(frames_.addSpriteFramesWithFile(path("plists/objs0.plist"))) << frames_.lastError();

    // The lookup key is the full path of the image, the same string a direct load of that file
    // would use.
    Texture* sheetTexture = textures_.getTextureForKey(path("plists/objs0.png"));
    ASSERT_NE(sheetTexture, nullptr) << "the image is loaded through the texture cache";
    SpriteFrame* play = frames_.getSpriteFrameByName("bt-play.png");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getTexture(), sheetTexture);
    EXPECT_EQ(play->getRect(), Rect(64, 4, 220, 96));
    // The list gives no separate untrimmed size, so the original size equals that of the
    // rectangle.
    EXPECT_EQ(play->getOriginalSize(), Size(220, 96));
    EXPECT_NE(frames_.getSpriteFrameByName("gold-1.png"), nullptr);
    EXPECT_EQ(frames_.getSpriteFrameByName("gold-1"), nullptr) << "names are matched whole";
}

// Both lists define shared.png with different rectangles on different sheets. Checking the
// rectangle and the texture together shows that the whole frame was replaced, not just one half of
// it.
TEST_F(SpriteFrameCacheTest, TheSheetRegisteredLastWinsASharedName) {
    sheet("plists/objs0.png", 100, 100);
    sheet("plists/objs1.png", 100, 100);
    list("plists/objs0.plist", R"(<frames image="objs0.png">
  <frame name="shared.png" x="0" y="0" w="10" h="10"/><frame name="only0.png" x="10" y="0" w="5" h="5"/>
</frames>)");
    list("plists/objs1.plist",
         R"(<frames image="objs1.png"><frame name="shared.png" x="20" y="30" w="40" h="50"/></frames>)");

    ASSERT_TRUE(frames_.addSpriteFramesWithFile(path("plists/objs0.plist")));
    ASSERT_TRUE(frames_.addSpriteFramesWithFile(path("plists/objs1.plist")));

    SpriteFrame* shared = frames_.getSpriteFrameByName("shared.png");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getRect(), Rect(20, 30, 40, 50));
    EXPECT_EQ(shared->getTexture(), textures_.getTextureForKey(path("plists/objs1.png")));
    ASSERT_NE(frames_.getSpriteFrameByName("only0.png"), nullptr) << "names of the earlier sheet stay";
    EXPECT_EQ(frames_.getSpriteFrameByName("only0.png")->getTexture(),
              textures_.getTextureForKey(path("plists/objs0.png")));
}

// All cases go through one frame cache and one file name, so a frame leaked by an early case would
// also fail the later ones.
TEST_F(SpriteFrameCacheTest, ABrokenListRegistersNothingAndSaysWhy) {
    sheet("plists/ok.png", 50, 50);
    // The reason is a fragment looked for inside the error text, so the wording around it may
    // change freely.
    struct Case {
        const char* name;
        const char* xml; // nullptr: no file at all
        const char* reason;
    };
    // The truncated list holds a complete frame element and lacks only the closing tag, which
    // shows that nothing registers until the whole text has parsed. The last case names the list
    // itself as its image: that file exists but holds text, so the failure comes from decoding and
    // not from a missing file.
    const Case cases[] = {
        {"missing", nullptr, "no such file"},
        {"truncated", R"(<frames image="ok.png"><frame name="f.png" x="0" y="0" w="5" h="5"/>)",
         "not a frame list"},
        {"not xml", "objs0.png: f.png 0 0 5 5", "not a frame list"},
        {"wrong root", R"(<sheet image="ok.png"><frame name="f.png" x="0" y="0" w="5" h="5"/></sheet>)",
         "<frames>"},
        {"no image", R"(<frames><frame name="f.png" x="0" y="0" w="5" h="5"/></frames>)", "names no image"},
        {"image missing",
         R"(<frames image="gone.png"><frame name="f.png" x="0" y="0" w="5" h="5"/></frames>)",
         "plists/gone.png"},
        {"image not a picture",
         R"(<frames image="objs.plist"><frame name="f.png" x="0" y="0" w="5" h="5"/></frames>)",
         "cannot load"},
    };
    for (const Case& c : cases) {
        const std::string file = path("plists/objs.plist");
        // The list of the previous case has to go first, or the missing case would read it.
        // Removing a file that is not there is no error, which covers the first round.
        fs::remove(file);
        if (c.xml) list("plists/objs.plist", c.xml);
        EXPECT_FALSE(frames_.addSpriteFramesWithFile(file)) << c.name;
        EXPECT_EQ(frames_.getSpriteFrameByName("f.png"), nullptr) << c.name;
        EXPECT_NE(frames_.lastError().find("objs.plist"), std::string::npos)
            << c.name << ": " << frames_.lastError();
        EXPECT_NE(frames_.lastError().find(c.reason), std::string::npos)
            << c.name << ": " << frames_.lastError();
    }
}

// The image is 100 x 80 and a frame may end exactly on its edge: 99 + 1 = 100 and 79 + 1 = 80 fit,
// while 1 + 100 = 101 and 71 + 10 = 81 do not. In the overflowing entry x + w exceeds a 32-bit
// int, and a wrapped sum would be negative and seem to fit. Bad entries do not fail the call.
TEST_F(SpriteFrameCacheTest, FramesThatDoNotFitTheImageAreSkippedAndTheRestRegister) {
    sheet("plists/edge.png", 100, 80);
    list("plists/edge.plist", R"(<frames image="edge.png">
  <frame name="fits-exactly" x="0" y="0" w="100" h="80"/>
  <frame name="bottom-right-corner" x="99" y="79" w="1" h="1"/>
  <frame name="one-past-right" x="1" y="0" w="100" h="10"/>
  <frame name="one-past-bottom" x="0" y="71" w="10" h="10"/>
  <frame name="negative" x="-1" y="0" w="10" h="10"/>
  <frame name="empty" x="0" y="0" w="0" h="10"/>
  <frame name="not-a-number" x="12px" y="0" w="10" h="10"/>
  <frame name="missing-height" x="0" y="0" w="10"/>
  <frame name="overflowing" x="2147483647" y="0" w="2147483647" h="10"/>
  <frame x="0" y="0" w="10" h="10"/>
</frames>)");

    ASSERT_TRUE(frames_.addSpriteFramesWithFile(path("plists/edge.plist")));

    EXPECT_NE(frames_.getSpriteFrameByName("fits-exactly"), nullptr);
    EXPECT_NE(frames_.getSpriteFrameByName("bottom-right-corner"), nullptr);
    // The empty string at the end stands for the entry without a name attribute, which must not be
    // registered under an empty name.
    for (const char* skipped : {"one-past-right", "one-past-bottom", "negative", "empty", "not-a-number",
                                "missing-height", "overflowing", ""})
        EXPECT_EQ(frames_.getSpriteFrameByName(skipped), nullptr) << skipped;
}

// This list has no image attribute, which would be refused if no texture were passed. The frame
// ends at 10 + 30 = 40 on both axes, just inside the 40 x 40 texture.
TEST_F(SpriteFrameCacheTest, AGivenTextureIsUsedInsteadOfTheListsImage) {
    RefPtr<Texture> given = Texture::createSolid(40, 40, Color4B(1, 2, 3, 255));
    list("plists/given.plist", R"(<frames><frame name="g.png" x="10" y="10" w="30" h="30"/></frames>)");

    ASSERT_TRUE(frames_.addSpriteFramesWithFile(path("plists/given.plist"), given.get()));
    ASSERT_NE(frames_.getSpriteFrameByName("g.png"), nullptr);
    EXPECT_EQ(frames_.getSpriteFrameByName("g.png")->getTexture(), given.get());

    // With a null texture and no image named in the list there is nothing to cut frames from, so
    // the call fails.
    EXPECT_FALSE(frames_.addSpriteFramesWithFile(path("plists/given.plist"), nullptr));
}

} // namespace
} // namespace engine
