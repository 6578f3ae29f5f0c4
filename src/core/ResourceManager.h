#pragma once
// ResourceManager: the start-up loads of textures and sprite sheets, counted so the loading screen
// knows when everything has arrived, and the lookups of pictures by name afterwards.
//
// Main thread only: the loads complete on the main thread (the texture cache answers there), so the
// counters and the list of frame files need no lock.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SpriteFrame;
class Texture;
} // namespace engine

// Counts image loads and registers the sprite sheets whose images have arrived.
class ResourceManager {
public:
    // The game's TrueType face, used by every label not drawn in the system face.
    static constexpr const char* kFont = "fonts/font-en.ttf";
    // Takes the place of kFont and the system font while the game speaks Japanese.
    static constexpr const char* kJapaneseFont = "fonts/font-ja.ttf";

    static ResourceManager& getInstance();

    void loadTexture(const std::string& path);
    void loadTextures(const std::vector<std::string>& paths);
    // Loads "<directory><name>.<extension>" for each name; once an image arrives its frame list
    // "<directory><name>.plist" joins the frame files, in order of arrival.
    void loadPlists(const std::string& directory, const std::string& extension,
                    const std::vector<std::string>& names);
    // Registers every frame file of the list with the sprite-frame cache, in list order.
    void attachPlists();
    bool isLoadTexturesDone() const { return loadedCount_ == requestedCount_; }

    engine::Texture* getTexture(const std::string& path) const;
    // The frame registered as name + "." + extension, or nullptr.
    engine::SpriteFrame* getFrame(const std::string& name, const std::string& extension = "png") const;

    std::uint16_t getRequestedCount() const { return requestedCount_; }
    std::uint16_t getLoadedCount() const { return loadedCount_; }
    const std::vector<std::string>& getFrameFiles() const { return frameFiles_; }
    // Forgets the counts and frame files (tests start from a fresh process state).
    void reset();

private:
    ResourceManager() = default;

    std::vector<std::string> frameFiles_;
    std::uint16_t loadedCount_ = 0;
    std::uint16_t requestedCount_ = 0;
};
