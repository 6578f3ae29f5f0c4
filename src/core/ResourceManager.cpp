/*
 * Starts image loads and counts them twice, once when requested and once when the texture cache
 * answers; loading is done when the two counts agree. For sheets the order matters: loadPlists,
 * wait for the counts to agree, attachPlists, and only then getFrame. Before any request both
 * counts are 0, which also reads as done.
 */
#include "core/ResourceManager.h"

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"

ResourceManager& ResourceManager::getInstance() {
    static ResourceManager instance;
    return instance;
}

void ResourceManager::loadTexture(const std::string& path) {
    // Counted before the request goes out, so the loaded count cannot run ahead even if the cache
    // were to answer at once.
    ++requestedCount_;
    // A failed load counts as completed too: a missing picture must never hold the loading screen.
    engine::Director::getInstance().getTextureCache().addImageAsync(
        path, [this](engine::Texture*) { ++loadedCount_; });
}

void ResourceManager::loadTextures(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        loadTexture(path);
}

void ResourceManager::loadPlists(const std::string& directory, const std::string& extension,
                                 const std::vector<std::string>& names) {
    // The whole batch is counted up front, so the counts cannot agree halfway through it: three
    // names on a fresh manager give 0 of 3, and done comes at 3 of 3.
    requestedCount_ += static_cast<std::uint16_t>(names.size());
    for (const auto& name : names) {
        std::string frameFile = directory + name + ".plist";
        engine::Director::getInstance().getTextureCache().addImageAsync(directory + name + "." + extension,
                                                                        [this, frameFile](engine::Texture*) {
                                                                            ++loadedCount_;
                                                                            frameFiles_.push_back(frameFile);
                                                                        });
    }
}

// Takes just the sheets whose callbacks have run by now, so it belongs after isLoadTexturesDone
// turns true.
void ResourceManager::attachPlists() {
    auto& frames = engine::Director::getInstance().getSpriteFrameCache();
    // A broken or missing list registers nothing; the pictures it would have named show empty.
    for (const auto& file : frameFiles_)
        frames.addSpriteFramesWithFile(file);
}

engine::Texture* ResourceManager::getTexture(const std::string& path) const {
    return engine::Director::getInstance().getTextureCache().getTextureForKey(path);
}

engine::SpriteFrame* ResourceManager::getFrame(const std::string& name, const std::string& extension) const {
    // "ic-throw-bomb" with the default extension looks up "ic-throw-bomb.png".
    return engine::Director::getInstance().getSpriteFrameCache().getSpriteFrameByName(name + "." + extension);
}

// Call it with no load under way: a late callback would make it 1 loaded of 0 requested, and
// isLoadTexturesDone would turn false.
void ResourceManager::reset() {
    frameFiles_.clear();
    loadedCount_ = requestedCount_ = 0;
}
