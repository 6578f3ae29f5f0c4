// One sprite sheet of the game: its pictures drawn by name, then written as <name>.png with the
// frame list <name>.plist in the engine's format (frame names carry the ".png" the game looks up).
#pragma once

#include "Atlas.h"

#include <filesystem>
#include <string>

namespace gfx {

// A sheet such as "objs0", written into the folder the game loads sheets from.
class SpriteSheet {
public:
    explicit SpriteSheet(std::string name);

    // `frame` is the base name the game asks for ("gold-1"); the list stores "gold-1.png".
    void draw(const std::string& frame, int w, int h, const Painter& paint);
    void write(const std::filesystem::path& folder) const;
    const std::string& name() const { return name_; }
    const Atlas& atlas() const { return atlas_; }

private:
    std::string name_;
    Atlas atlas_;
};

} // namespace gfx
