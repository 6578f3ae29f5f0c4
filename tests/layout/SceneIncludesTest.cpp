// The direction between the main scene and the screens: the screens, dialogs and overlays (ui/, game/)
// call the scene, and the scene knows them only through the start-up wiring (app/), which builds them
// for it. So no file of src/scene reaches one of those folders, directly or through the files it
// includes. By hand: `grep -rn '#include "' src/scene`.

#include "tests/support/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = OREMARSH_SOURCE_DIR;

// The folders of src/ the scene must not reach (the game's includes are written from src/).
const std::vector<std::string> kAboveTheScene = {"ui/", "game/", "app/", "tools/"};

// The file a quoted include names: the game's own are written from src/, everything else from the root.
std::optional<fs::path> resolve(const std::string& included) {
    for (const fs::path& base : {kRoot / "src", kRoot})
        if (fs::exists(base / included)) return base / included;
    return std::nullopt;
}

bool isAboveTheScene(const std::string& included) {
    for (const std::string& folder : kAboveTheScene)
        if (included.starts_with(folder)) return true;
    return false;
}

// The first chain of quoted includes from `file` to a file above the scene, as the files along it;
// empty when there is none.
std::string chainAbove(const fs::path& file) {
    static const std::regex quoted(R"re(#include\s+"([^"]+)")re");
    std::set<fs::path> seen;
    auto visit = [&](auto& self, const fs::path& at) -> std::string {
        if (!seen.insert(at).second) return {};
        const std::string text = testsupport::readFile(at);
        const std::string here = fs::relative(at, kRoot).string();
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            const std::string included = (*it)[1];
            if (isAboveTheScene(included)) return here + " -> " + included;
            const std::optional<fs::path> next = resolve(included);
            if (!next) continue;
            if (std::string rest = self(self, *next); !rest.empty()) return here + " -> " + rest;
        }
        return {};
    };
    return visit(visit, file);
}

TEST(SceneIncludes, NoSceneFileReachesTheScreensOrTheWiring) {
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src" / "scene")) {
        if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
        ++files;
        EXPECT_EQ(chainAbove(entry.path()), "");
    }
    EXPECT_GT(files, 5u) << "the scene's sources were not found under " << (kRoot / "src" / "scene");
}

} // namespace
