/*
 * Hands out SDL_ttf fonts, opening one for each resolved path, size and outline and returning the
 * same pointer from then on. A request goes through the replacement table, then the cache, and
 * reaches SDL_ttf only on a miss. The cache owns the fonts, so callers must not close them.
 */
#include "engine/assets/FontCache.h"

#include "engine/assets/FileUtils.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace engine {

FontCache& FontCache::getInstance() {
    static FontCache instance;
    return instance;
}

FontCache::~FontCache() {
    // Fonts are closed first, because TTF_Quit may shut down the library they depend on.
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    if (startedTtf_) TTF_Quit();
}

TTF_Font* FontCache::getFont(const std::string& path, int pointSize, int outline) {
    if (path.empty() || pointSize <= 0 || outline < 0) return nullptr;
    // Matched against the path as asked for, and only once: a replacement that has its own
    // replacement is not followed. Size 20 at scale 0.9 opens at 18, and the lower bound of 1
    // keeps a small scale from rounding to 0.
    if (const auto replaced = replacements_.find(path); replaced != replacements_.end()) {
        const auto& [file, scale] = replaced->second;
        return openCached(file, std::max(1, int(std::lround(float(pointSize) * scale))), outline);
    }
    return openCached(path, pointSize, outline);
}

TTF_Font* FontCache::openCached(const std::string& path, int pointSize, int outline) {
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    const Key key{fullPath, pointSize, outline};
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    TTF_Font* font = open(fullPath, pointSize, outline);
    if (font) fonts_.emplace(key, font);
    return font;
}

TTF_Font* FontCache::getSystemFont(int pointSize, int outline) {
    if (TTF_Font* shipped = getFont(kSystemFontPath, pointSize, outline)) return shipped;
    return getFont(kSystemFontFallback, pointSize, outline);
}

void FontCache::setReplacement(const std::string& path, const std::string& replacement, float sizeScale) {
    if (replacement.empty()) {
        replacements_.erase(path);
        return;
    }
    replacements_[path] = {replacement, sizeScale};
}

TTF_Font* FontCache::open(const std::string& fullPath, int pointSize, int outline) {
    // SDL_ttf counts its starts; holding one of our own keeps the faces valid whoever else stops it.
    if (!startedTtf_) {
        if (TTF_Init() != 0) return nullptr;
        startedTtf_ = true;
    }
    if (!FileUtils::getInstance().isFileExist(fullPath)) return nullptr;
    TTF_Font* font = TTF_OpenFont(fullPath.c_str(), pointSize);
    // The outline is a setting of the font object itself, which is why each width needs its own
    // cached font.
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    return font;
}

} // namespace engine
