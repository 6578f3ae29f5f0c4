#pragma once
// SpriteFrameCache: the named frames of every registered frame list (".plist", see FORMATS.md).
//
// Registering a list loads its sheet image through the texture cache (path relative to the list's own
// folder) or takes a texture already loaded, then adds every frame under its name; a name already
// present is replaced, so the sheet registered last wins. All or nothing per file: a list that cannot
// be read or parsed, or whose image cannot be loaded, registers nothing and returns false
// (lastError() says why). Single frames whose rectangle is empty, unreadable or outside the image are
// skipped and the rest of the list still registers.
//
// Not here: background loading. Sheets are read on the calling thread; to keep that off the critical
// path, load the sheet image with the texture cache's addImageAsync first — registering then finds it
// cached.
//
// Main thread only. Frames stay registered for the whole run unless removeSpriteFrames is called.

#include "engine/assets/SpriteFrame.h"
#include "engine/base/Ref.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache;

// Frames by name, fed from frame-list files.
class SpriteFrameCache {
public:
    // Loads sheet images through the director's texture cache.
    SpriteFrameCache();
    // Loads sheet images through `textures`, which must outlive this cache.
    explicit SpriteFrameCache(TextureCache& textures);

    bool addSpriteFramesWithFile(const std::string& plistPath);
    // Uses `texture` for the sheet instead of the list's image (the list's image name may be absent).
    bool addSpriteFramesWithFile(const std::string& plistPath, Texture* texture);
    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name);

    // The frame registered under `name`, or nullptr.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();
    // Why the last failed addSpriteFramesWithFile failed (file and reason).
    const std::string& lastError() const { return lastError_; }

private:
    bool load(const std::string& plistPath, Texture* givenTexture);
    TextureCache& textures() const;

    TextureCache* textures_ = nullptr; // not owned; null means the director's
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::string lastError_;
};

} // namespace engine
