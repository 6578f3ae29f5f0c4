#pragma once
// FontCache: TrueType faces opened once per (file, size, outline width) and kept for the whole run.
//
// Files are found through FileUtils (relative to the asset root, or absolute). The "system" face is
// the regular font the game ships as fonts/system.ttf; when that file is missing the cache falls back
// to the desktop's DejaVu Sans, and when neither opens the answer is nullptr (labels then draw nothing
// and measure zero). Only faces that opened are kept: a missing file costs a look-up per request and
// is found once it appears. SDL_ttf is started on the first request.
//
// A face asked for by one file can be opened from another instead (setReplacement): the game keeps
// naming its fonts as it always does and gets a face with the glyphs of the language it speaks.
//
// Not here: shaping or measuring text (Label and TextLayout do that with the faces handed out).
//
// Main thread only (SDL_ttf is not thread-safe). Faces stay valid until the process ends.

#include <map>
#include <string>
#include <tuple>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Opened fonts by file, size and outline.
class FontCache {
public:
    static constexpr const char* kSystemFontPath = "fonts/system.ttf";
    static constexpr const char* kSystemFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    static FontCache& getInstance();

    // `pointSize` in design points (one point a pixel); `outline` in points, 0 for the plain face.
    // nullptr when the file cannot be opened as a font or the size is not positive.
    TTF_Font* getFont(const std::string& path, int pointSize, int outline = 0);
    TTF_Font* getSystemFont(int pointSize, int outline = 0);

    // From now on `path` (as given to getFont, or kSystemFontPath) opens `replacement`, at its point
    // sizes times `sizeScale` (faces whose glyphs fill more of the em than the original's); an empty
    // replacement, or clearReplacements(), puts the file back. Faces handed out before stay valid.
    void setReplacement(const std::string& path, const std::string& replacement, float sizeScale = 1.0f);
    void clearReplacements() { replacements_.clear(); }

    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

private:
    FontCache() = default;
    TTF_Font* openCached(const std::string& path, int pointSize, int outline);
    TTF_Font* open(const std::string& fullPath, int pointSize, int outline);

    using Key = std::tuple<std::string, int, int>; // full path, size, outline
    std::map<Key, TTF_Font*> fonts_;               // owned, never null; closed in the destructor
    struct Replacement {
        std::string path;
        float sizeScale;
    };
    std::map<std::string, Replacement> replacements_; // asked-for path -> the file opened instead
    bool startedTtf_ = false;
};

} // namespace engine
