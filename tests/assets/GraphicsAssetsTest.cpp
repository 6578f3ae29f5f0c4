// The pictures the build draws (assets/graphics): every name the game asks for exists, the sheet
// and atlas lists are well formed and agree with their images, the full-screen pictures are real
// JPEGs of the design size, and drawing twice gives the same bytes.
#include "tests/support/Files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pictures and the generator belong to the build folder, while the manifest is read from the
// source tree. The tests therefore need a finished build.
const fs::path kAssets = fs::path(OREMARSH_BINARY_DIR) / "assets";
const fs::path kManifest = fs::path(OREMARSH_SOURCE_DIR) / "assets" / "graphics" / "manifest.txt";
const fs::path kGenerator = fs::path(OREMARSH_BINARY_DIR) / "tools" / "oremarsh_gfx";
constexpr int kScreenWidth = 1280, kScreenHeight = 768; // design points

struct Manifest {
    std::vector<std::string> frames;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> animations; // skeleton, animation name
};

// Sorts the manifest's lines by their first word and ignores any other kind, blank lines included.
// A manifest that cannot be opened gives empty lists, so tests that loop over them need a check of
// their own.
Manifest readManifest() {
    Manifest manifest;
    std::ifstream in(kManifest);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "frame") {
            manifest.frames.push_back(name);
        } else if (kind == "file") {
            manifest.files.push_back(name);
        } else if (kind == "animation") {
            std::string animation;
            // An animation name may contain spaces: `animation a b c` gives skeleton "a" and
            // animation "b c". std::ws drops the blank before the name, which getline would
            // otherwise keep.
            std::getline(words >> std::ws, animation);
            manifest.animations.emplace_back(name, animation);
        }
    }
    return manifest;
}

// Lets unique_ptr free a surface through SDL, which allocated it; plain delete would be wrong
// here.
struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// Loaded and converted to one 32-bit layout, so pixels can be compared as words.
Surface loadImage(const fs::path& file) {
    // The conversion makes a new surface and the loaded one is freed on return. The result is null
    // if either step fails, so callers have to test it before use.
    Surface loaded(IMG_Load(file.c_str()));
    if (!loaded) {
        return nullptr;
    }
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

struct Frame {
    std::string name;
    int x, y, w, h;
};

struct FrameList {
    std::string image; // relative to the list's folder
    std::vector<Frame> frames;
};

// A list that does not parse is reported here and comes back empty. A missing number reads as -1,
// which expectWellPlaced rejects, so a forgotten attribute cannot pass as a valid 0.
FrameList readSheetList(const fs::path& plist) {
    pugi::xml_document document;
    FrameList list;
    if (!document.load_file(plist.c_str())) {
        ADD_FAILURE() << plist << " does not parse";
        return list;
    }
    const pugi::xml_node root = document.child("frames");
    list.image = root.attribute("image").as_string();
    for (const pugi::xml_node frame : root.children("frame")) {
        list.frames.push_back({frame.attribute("name").as_string(), frame.attribute("x").as_int(-1),
                               frame.attribute("y").as_int(-1), frame.attribute("w").as_int(-1),
                               frame.attribute("h").as_int(-1)});
    }
    return list;
}

// The first line names the image. After it, each line that is neither empty nor a '#' comment
// holds a name followed by x, y, width and height.
FrameList readAtlas(const fs::path& atlas) {
    std::ifstream in(atlas);
    FrameList list;
    std::getline(in, list.image);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Zeroed first, so that a short line leaves no random numbers: "a 1 2" ends with width and
        // height 0, which also fails the placement check.
        Frame frame{};
        std::istringstream fields(line);
        fields >> frame.name >> frame.x >> frame.y >> frame.w >> frame.h;
        EXPECT_FALSE(fields.fail()) << atlas << ": bad line \"" << line << "\"";
        list.frames.push_back(frame);
    }
    return list;
}

std::vector<fs::path> sheetLists() {
    std::vector<fs::path> lists;
    for (const char* sheet : {"objs0", "objs1", "objs2"}) {
        lists.push_back(kAssets / "drawable" / "plists" / (std::string(sheet) + ".plist"));
    }
    return lists;
}

// Frames inside the image, no two sharing a pixel, no name twice.
void expectWellPlaced(const FrameList& list, const SDL_Surface& image, const std::string& where) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.frames.size(); ++i) {
        const Frame& f = list.frames[i];
        // insert reports false in `second` when the name is already in the set.
        EXPECT_TRUE(names.insert(f.name).second) << where << ": " << f.name << " listed twice";
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 && f.x + f.w <= image.w &&
                    f.y + f.h <= image.h)
            << where << ": " << f.name << " lies outside the " << image.w << "x" << image.h << " image";
        // Looking only at earlier frames compares each pair once and never a frame with itself.
        for (std::size_t j = 0; j < i; ++j) {
            const Frame& g = list.frames[j];
            // Two rectangles are apart if one ends at or before the start of the other on either
            // axis. With one at x 0 and width 10, a neighbour at x 10 merely touches it, while one
            // at x 9 shares a column.
            const bool apart = f.x + f.w <= g.x || g.x + g.w <= f.x || f.y + f.h <= g.y || g.y + g.h <= f.y;
            EXPECT_TRUE(apart) << where << ": " << f.name << " overlaps " << g.name;
        }
    }
}

// Compares each pixel with the frame's top left one and stops at the first difference. It needs
// the 32-bit layout that loadImage produces and a frame inside the image, since no bounds are
// checked here. A frame of a single pixel counts as flat.
bool isFlat(const SDL_Surface& image, const Frame& frame) {
    const auto pixel = [&](int x, int y) {
        // The pitch is the length of a row in bytes and may include padding, so it is divided by 4
        // to step in pixels instead of using the image's width.
        return static_cast<const Uint32*>(image.pixels)[(frame.y + y) * (image.pitch / 4) + frame.x + x];
    };
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            if (pixel(x, y) != pixel(0, 0)) {
                return false;
            }
        }
    }
    return true;
}

// Runs the generator with `arguments`, returning its exit status and what it printed.
int runGenerator(const std::string& arguments, std::string& output) {
    // popen captures standard output only, so error messages have to be redirected into it. The
    // command goes through the shell, which splits the arguments at spaces.
    const std::string command = kGenerator.string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 256> buffer{};
    // Reads to the end before closing, so the generator cannot block on a full pipe or lose its
    // reader halfway.
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    const int status = pclose(pipe);
    // A generator ended by a signal has no exit status. It gives -1, which matches none of the
    // statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The font the build drew with, as configured in the build folder's cache.
std::string buildFont() {
    std::ifstream cache(fs::path(OREMARSH_BINARY_DIR) / "CMakeCache.txt");
    const std::string key = "GFX_FONT:FILEPATH=";
    std::string line;
    while (std::getline(cache, line)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

// Reserves a path but does not create the folder, so a test can tell from its existence whether
// the generator wrote anything. The process id keeps test programs running at the same time apart,
// and leftovers under the same name are cleared first.
class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / ("oremarsh-gfx-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

TEST(GraphicsAssets, EveryFileTheGameLoadsExists) {
    const Manifest manifest = readManifest();
    // Without this check an unreadable manifest would leave the loop nothing to test, and the test
    // would pass.
    ASSERT_FALSE(manifest.files.empty()) << "cannot read " << kManifest;
    for (const std::string& file : manifest.files) {
        // file_size throws for a missing file, so existence is asked first. Both a missing and an
        // empty file end up as 0 and fail.
        EXPECT_GT(fs::exists(kAssets / file) ? fs::file_size(kAssets / file) : 0u, 0u)
            << file << " is missing";
    }
}

TEST(GraphicsAssets, EveryFrameNameIsOnExactlyOneSheet) {
    // A name on two sheets would resolve to whichever sheet finished loading last.
    std::map<std::string, std::vector<std::string>> sheetsOf;
    for (const fs::path& plist : sheetLists()) {
        for (const Frame& frame : readSheetList(plist).frames) {
            sheetsOf[frame.name].push_back(plist.stem().string());
        }
    }
    const Manifest manifest = readManifest();
    for (const std::string& name : manifest.frames) {
        // operator[] adds an empty entry for an unknown name, so a frame on no sheet counts 0 and
        // fails like one on two sheets.
        EXPECT_EQ(sheetsOf[name].size(), 1u) << name << " is on " << sheetsOf[name].size() << " sheets";
    }
    const std::set<std::string> named(manifest.frames.begin(), manifest.frames.end());
    // The reverse direction: a drawn frame that the manifest does not list fails too. Entries
    // added by the loop above come from the manifest, so they cannot fail here.
    for (const auto& [name, sheets] : sheetsOf) {
        EXPECT_TRUE(named.count(name)) << name << " is drawn but not in the manifest";
    }
}

TEST(GraphicsAssets, SheetFramesLieInsideTheirImageApartAndNoneIsFlat) {
    for (const fs::path& plist : sheetLists()) {
        const FrameList list = readSheetList(plist);
        ASSERT_FALSE(list.frames.empty()) << plist;
        // The image name is relative to the list's folder, not to the asset root.
        const Surface image = loadImage(plist.parent_path() / list.image);
        ASSERT_TRUE(image) << plist << ": its image " << list.image << " does not load: " << IMG_GetError();
        // Placement is checked before isFlat reads pixels at the frame's coordinates.
        expectWellPlaced(list, *image, plist.filename().string());
        for (const Frame& frame : list.frames) {
            EXPECT_FALSE(isFlat(*image, frame)) << frame.name << " is one flat colour";
        }
    }
}

TEST(GraphicsAssets, FullScreenPicturesAreJpegsOfTheDesignSize) {
    std::vector<std::string> pictures = {"drawable/textures/bg-menu.jpg", "drawable/textures/bg-room.jpg",
                                         "drawable/textures/bg-game.jpg"};
    // Maps are numbered from 0 to 25, one picture for each level.
    for (int level = 0; level < 26; ++level) {
        pictures.push_back("drawable/maps/map-" + std::to_string(level) + ".jpg");
    }
    for (const std::string& picture : pictures) {
        const std::string bytes = testsupport::readFile(kAssets / picture);
        // FF D8 FF opens a JPEG file. The bytes are checked because SDL_image goes by content, so
        // a PNG saved under a .jpg name would load without complaint.
        EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << picture << " is not a JPEG file";
        const Surface image = loadImage(kAssets / picture);
        ASSERT_TRUE(image) << picture << " does not load: " << IMG_GetError();
        EXPECT_EQ(image->w, kScreenWidth) << picture;
        EXPECT_EQ(image->h, kScreenHeight) << picture;
    }
}

TEST(GraphicsAssets, SkeletonsHaveTheirAnimationsAndEveryStepIsInTheAtlas) {
    const Manifest manifest = readManifest();
    // Grouped by skeleton, so each atlas and JSON file is loaded once however many animations it
    // has.
    std::map<std::string, std::vector<std::string>> wanted;
    for (const auto& [skeleton, animation] : manifest.animations) {
        wanted[skeleton].push_back(animation);
    }
    // Also catches an unreadable manifest, which would give no skeletons at all.
    ASSERT_EQ(wanted.size(), 4u); // both miners, the explosion, the bomb hint
    for (const auto& [skeleton, animations] : wanted) {
        const fs::path folder = kAssets / "drawable" / "skel";
        const FrameList atlas = readAtlas(folder / (skeleton + ".atlas"));
        const Surface image = loadImage(folder / atlas.image);
        ASSERT_TRUE(image) << skeleton << ": atlas image " << atlas.image << " does not load";
        expectWellPlaced(atlas, *image, skeleton + ".atlas");
        // Collects the atlas names so that each animation step can be looked up among them below.
        std::set<std::string> pictures;
        for (const Frame& frame : atlas.frames) {
            pictures.insert(frame.name);
        }

        rapidjson::Document json;
        json.Parse(testsupport::readFile(folder / (skeleton + ".json")).c_str());
        ASSERT_FALSE(json.HasParseError()) << skeleton << ".json does not parse";
        // Fatal, because RapidJSON asserts when a missing member is indexed, and that would end
        // the whole test program instead of failing one test.
        ASSERT_TRUE(json.IsObject() && json.HasMember("animations") && json["animations"].IsObject());
        EXPECT_GT(json["width"].GetInt(), 0);
        EXPECT_GT(json["height"].GetInt(), 0);
        for (const std::string& name : animations) {
            ASSERT_TRUE(json["animations"].HasMember(name.c_str()))
                << skeleton << " lacks \"" << name << "\"";
            const auto& steps = json["animations"][name.c_str()];
            // An animation without steps would slip through the loop below unchecked.
            ASSERT_TRUE(steps.IsArray() && !steps.Empty()) << skeleton << " " << name;
            for (const auto& step : steps.GetArray()) {
                EXPECT_TRUE(pictures.count(step["image"].GetString()))
                    << skeleton << ": " << step["image"].GetString();
                EXPECT_GT(step["duration"].GetDouble(), 0.0) << skeleton << " " << name;
            }
        }
    }
}

TEST(GraphicsGenerator, SameSourcesGiveSameBytes) {
    TempFolder output;
    std::string printed;
    // The font has to be the one the build used, because other letter shapes would change the
    // pictures' bytes. The output folder does not exist yet, so the generator has to create it.
    ASSERT_EQ(runGenerator("--font " + buildFont() + " " + output.path().string(), printed), 0) << printed;
    for (const std::string& file : readManifest().files) {
        // EXPECT_TRUE on the comparison keeps a failure readable; EXPECT_EQ would print the binary
        // contents of both files.
        EXPECT_TRUE(testsupport::readFile(output.path() / file) == testsupport::readFile(kAssets / file))
            << file << " differs between runs";
    }
}

TEST(GraphicsGenerator, BadOptionsStopBeforeDrawingWithAMessage) {
    TempFolder output;
    const std::string folder = output.path().string();
    // Each row holds one mistake and a part of the message it should give. The third has a valid
    // font but no folder, and the fifth names two folders by adding "2" to the first.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"", "--font is required"},
        {"--font", "--font needs a file name"},
        {"--font " + buildFont(), "the asset folder is missing"},
        {"--bogus " + folder, "unknown option --bogus"},
        {"--font " + buildFont() + " " + folder + " " + folder + "2", "only one asset folder"},
        {"--font /nonexistent/font.ttf " + folder, "cannot read the font file /nonexistent/font.ttf"},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(runGenerator(c.arguments, printed), 2) << c.arguments;
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.arguments << " printed: " << printed;
        // Holds only because TempFolder never creates its path: if the folder exists now, the
        // generator made it before noticing the mistake.
        EXPECT_FALSE(fs::exists(output.path())) << c.arguments << " wrote files";
    }
}
