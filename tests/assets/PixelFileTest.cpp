// Pixel files: the stored pixels the asset build writes beside its pictures must be exactly what
// decoding gives, and a pixel file that does not belong to the picture beside it must never be shown.

#include "engine/assets/PixelFile.h"
#include "tests/support/TempDirectory.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Compares two ways to the same picture: loadPicture, which can take the pixels stored beside it,
// and decodePicture, which reads the picture itself. difference() decides whether they agree,
// first over the built assets and then over a tiny picture whose pixel file is spoiled, stored
// again or released. The order is fixed: savePicture makes the picture, writePixelFile stores its
// pixels, and only then can a load use them. Surface owns each result.
const fs::path kAssets = fs::path(OREMARSH_BINARY_DIR) / "assets";

// A loaded surface can rest on a mapped file, so it goes back through the engine and not straight
// to SDL. unique_ptr does not call this for a null surface.
struct FreeSurface {
    void operator()(SDL_Surface* surface) const { engine::releaseSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// "" when both hold the same RGBA32 pixels, else what differs first.
std::string difference(const SDL_Surface* a, const SDL_Surface* b) {
    // Two null surfaces count as different, so a picture that fails both ways cannot pass as
    // equal.
    if (!a || !b) return "missing surface";
    if (a->w != b->w || a->h != b->h) return "sizes differ";
    if (a->format->format != b->format->format) return "formats differ";
    for (int y = 0; y < a->h; ++y) {
        const auto* rowA = static_cast<const char*>(a->pixels) + std::size_t(y) * a->pitch;
        const auto* rowB = static_cast<const char*>(b->pixels) + std::size_t(y) * b->pitch;
        // Only the visible part of a row is compared, at 4 bytes a pixel: for width 3 that is 12
        // bytes, whatever the pitch. Bytes that pad a row may differ.
        if (std::memcmp(rowA, rowB, std::size_t(a->w) * 4) != 0) return "row " + std::to_string(y) + " differs";
    }
    return "";
}

TEST(PixelFileTest, EveryStoredPictureLoadsAsItDecodes) {
    int stored = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        if (entry.path().extension() != ".pixels") continue;
        // stem() takes off the last extension only, so logo.jpg.pixels leads back to logo.jpg.
        const std::string picture = entry.path().parent_path() / entry.path().stem();
        const Surface loaded(engine::loadPicture(picture));
        const Surface decoded(engine::decodePicture(picture));
        EXPECT_EQ(difference(loaded.get(), decoded.get()), "") << picture;
        ++stored;
    }
    // Without this bound the test would pass on a build that stored no pixels at all.
    EXPECT_GE(stored, 14) << "the sheets, skeletons, textures and logo are stored";
}

// A 3 x 2 picture of distinct colours, saved as PNG at `path`.
void savePicture(const fs::path& path, std::uint8_t shade) {
    const Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32));
    auto* p = static_cast<std::uint8_t*>(surface->pixels);
    // Fills 24 bytes in one go, which works because a row of three 4-byte pixels has no padding.
    // Shade 10 runs from 10 to 217; shade 100 passes 255 at i = 18 and wraps to 6, which the cast
    // allows.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        p[i] = static_cast<std::uint8_t>(shade + i * 9);
    // A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed when the statement ends, so the bytes can be read back at once.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct BrokenCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything; they get both paths
    // as arguments.
    void (*spoil)(const fs::path& picture, const fs::path& pixels);
};

// Each case starts from a valid pair and spoils one thing. The cut at 40 bytes leaves 8 after the
// 32-byte header, while a 3 x 2 picture needs 24.
const BrokenCase kBrokenCases[] = {
    {"picture redrawn after the pixels were stored", [](const fs::path& picture, const fs::path&) { savePicture(picture, 100); }},
    {"pixels cut short", [](const fs::path&, const fs::path& pixels) { writeAll(pixels, readAll(pixels).substr(0, 40)); }},
    {"pixels with bytes after them", [](const fs::path&, const fs::path& pixels) { writeAll(pixels, readAll(pixels) + "x"); }},
    {"not a pixel file", [](const fs::path&, const fs::path& pixels) {
         std::string bytes = readAll(pixels);
         // The length stays right, so only the content of the header can give this file away.
         bytes[0] = 'X';
         writeAll(pixels, bytes);
     }},
    {"an absurd size", [](const fs::path&, const fs::path& pixels) {
         std::string bytes = readAll(pixels);
         bytes[11] = '\x7F'; // width 2^31 and more
         writeAll(pixels, bytes);
     }},
    {"only the header", [](const fs::path&, const fs::path& pixels) { writeAll(pixels, readAll(pixels).substr(0, 32)); }},
};

class PixelFileBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PixelFileBrokenTest, IsIgnoredAndThePictureDecoded) {
    testsupport::TempDirectory dir;
    const fs::path picture = dir.path() / "tile.png";
    savePicture(picture, 10);
    std::string error;
    ASSERT_TRUE(engine::writePixelFile(picture, error)) << error;
    // The suffix is added to the full name, giving tile.png.pixels.
    const fs::path pixels = picture.string() + ".pixels";
    ASSERT_TRUE(fs::exists(pixels));
    GetParam().spoil(picture, pixels);
    const Surface loaded(engine::loadPicture(picture));
    // Decoded after the spoiling, so in the redrawn case the expected pixels are those of the new
    // picture and the stored old ones would show as a difference.
    const Surface decoded(engine::decodePicture(picture));
    EXPECT_EQ(difference(loaded.get(), decoded.get()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelFileBrokenTest, ::testing::ValuesIn(kBrokenCases), [](const auto& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores in these names: "not a pixel file"
    // becomes not_a_pixel_file. Two cases must not end up with the same name.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(PixelFileTest, APictureThatCannotBeDecodedStoresNothing) {
    testsupport::TempDirectory dir;
    const fs::path notPicture = dir.path() / "notes.png";
    // The name promises a PNG but the content is text, so only decoding can find out.
    writeAll(notPicture, "plain text");
    std::string error;
    EXPECT_FALSE(engine::writePixelFile(notPicture, error));
    EXPECT_NE(error.find("notes.png"), std::string::npos);
    EXPECT_FALSE(fs::exists(notPicture.string() + ".pixels"));
    // With neither stored pixels nor a readable picture, loading gives null.
    EXPECT_EQ(engine::loadPicture(notPicture), nullptr);
}

// The lines of this process's memory map that name `path`.
int mappingsOf(const fs::path& path) {
    // Linux lists one mapping per line here, with the path of the mapped file at the end.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    // The comparison adds 1 for a line that names the path and 0 otherwise.
    for (std::string line; std::getline(maps, line);)
        count += line.find(path.string()) != std::string::npos;
    return count;
}

// A picture and its pixel file in a fresh folder, the picture loaded from them.
class MappedPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        savePicture(picture_, 10);
        std::string error;
        ASSERT_TRUE(engine::writePixelFile(picture_, error)) << error;
        // The decoded surface does not come from the pixel file, so it can serve as the reference
        // once that file is replaced.
        first_.reset(engine::decodePicture(picture_));
        loaded_.reset(engine::loadPicture(picture_));
        ASSERT_EQ(difference(loaded_.get(), first_.get()), "");
    }

    // The order of these members matters: picture_ is built from dir_, and pixels_ from picture_.
    // They are destroyed in reverse, so the surfaces are released before the folder goes.
    testsupport::TempDirectory dir_;
    const fs::path picture_ = dir_.path() / "tile.png";
    const fs::path pixels_ = picture_.string() + ".pixels";
    Surface first_, loaded_;
};

TEST_F(MappedPictureTest, KeepsItsPixelsWhenThePictureIsStoredAgain) {
    savePicture(picture_, 100);
    std::string error;
    // loaded_ still has the old pixel file mapped, so storing again must not write into that same
    // file; its pixels would change under the surface.
    ASSERT_TRUE(engine::writePixelFile(picture_, error)) << error;
    EXPECT_EQ(difference(loaded_.get(), first_.get()), "") << "a surface shown changed under the game";
    const Surface again(engine::loadPicture(picture_));
    EXPECT_NE(difference(again.get(), first_.get()), "") << "the new pixels are used by the next load";
}

TEST_F(MappedPictureTest, IsUnmappedWhenReleased) {
    // Exactly one mapping also proves that the load used the pixel file instead of falling back to
    // decoding, and that first_ maps nothing.
    EXPECT_EQ(mappingsOf(pixels_), 1);
    // Resetting runs FreeSurface, and the mapping must be gone as soon as it returns.
    loaded_.reset();
    EXPECT_EQ(mappingsOf(pixels_), 0);
}

} // namespace
