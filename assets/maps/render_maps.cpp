// oremarsh_maps: draws the picture of every built-in practice level — the match background with the
// level's objects at their places, each in its own sprite — as drawable/maps/map-<n>.jpg, so that a
// person (and the map template editor) can look at every level.
//
//   oremarsh_maps ASSET_FOLDER
//
// ASSET_FOLDER is the built asset folder: the sprite sheets and the match background are read from it
// and the pictures written into it. The game's own objects and level table draw the pictures, headless,
// with the software renderer, so a picture shows exactly what the practice match puts on the screen.
// Exits with 1 (and a message naming the file) when an input is missing or a picture cannot be written.

#include "common/game/PracticeMaps.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/MapObjects.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSheets[] = {"drawable/plists/objs0.plist", "drawable/plists/objs1.plist",
                                   "drawable/plists/objs2.plist"};
constexpr const char* kBackground = "drawable/textures/bg-game.jpg";
constexpr int kJpegQuality = 90;
const engine::Vec2 kScreenCentre(640, 384);

bool fail(const std::string& message) {
    std::fprintf(stderr, "oremarsh_maps: %s\n", message.c_str());
    return false;
}

bool loadSheets(engine::Director& director) {
    for (const char* sheet : kSheets)
        if (!director.getSpriteFrameCache().addSpriteFramesWithFile(sheet))
            return fail(director.getSpriteFrameCache().lastError());
    return true;
}

engine::RefPtr<engine::Scene> levelScene(const MMap& map) {
    auto scene = engine::Scene::create();
    auto background = engine::Sprite::create(kBackground);
    background->setPosition(kScreenCentre);
    scene->addChild(background);
    MapObjects objects(*scene); // the scene keeps the objects after this goes
    objects.saveMapData(convertMap(map.layout));
    return scene;
}

bool writeJpeg(const fs::path& png, const fs::path& jpeg) {
    SDL_Surface* picture = IMG_Load(png.c_str());
    std::error_code ignored;
    fs::remove(png, ignored);
    if (!picture) return fail("cannot read the drawn picture " + png.string() + ": " + IMG_GetError());
    const bool written = IMG_SaveJPG(picture, jpeg.c_str(), kJpegQuality) == 0;
    SDL_FreeSurface(picture);
    return written || fail("cannot write " + jpeg.string() + ": " + IMG_GetError());
}

// Draws one frame of `scene` into `jpeg`.
bool drawLevel(engine::Director& director, const engine::RefPtr<engine::Scene>& scene, const fs::path& jpeg) {
    if (director.getRunningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    const fs::path png = fs::path(jpeg).replace_extension(".drawing.png");
    director.getBackend()->requestScreenshot(director.getFrameCount() + 1, png.string());
    const std::size_t errorsBefore = director.getBackend()->screenshotErrors().size();
    director.mainLoop();
    if (director.getBackend()->screenshotErrors().size() != errorsBefore)
        return fail(director.getBackend()->screenshotErrors().back());
    return writeJpeg(png, jpeg);
}

bool renderAll(const fs::path& assets) {
    engine::FileUtils::getInstance().setAssetRoot(assets.string());
    if (!engine::FileUtils::getInstance().isFileExist(kBackground))
        return fail("missing " + (assets / kBackground).string());
    engine::Director& director = engine::Director::getInstance();
    director.setBackend(std::make_unique<engine::HeadlessBackend>());
    if (!loadSheets(director)) return false;

    const fs::path folder = assets / "drawable" / "maps";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail("cannot create " + folder.string() + ": " + error.message());

    const std::vector<MMap> maps = createPracticeMaps();
    for (std::size_t level = 0; level < maps.size(); ++level) {
        const fs::path jpeg = folder / ("map-" + std::to_string(level) + ".jpg");
        if (!drawLevel(director, levelScene(maps[level]), jpeg)) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: oremarsh_maps ASSET_FOLDER\n");
        return 2;
    }
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    const bool done = renderAll(argv[1]);
    IMG_Quit();
    return done ? 0 : 1;
}
