// The entry points of the artwork: each fills its share of the three sprite sheets or writes its
// own files under the asset folder. Which frame goes on which sheet: objs0 holds what a match
// shows (map objects, hooks, match panels, emotions), objs1 the buttons and small icons of the
// menus, objs2 the large panels, cards and dialog frames.
#pragma once

#include "SpriteSheet.h"

#include <filesystem>

namespace gfx {

struct Sheets {
    SpriteSheet match{"objs0"};
    SpriteSheet interface { "objs1" };
    SpriteSheet panels{"objs2"};
};

void drawMapObjects(Sheets& sheets); // the catchable objects, the hook halves, the thrown bomb
void drawButtons(Sheets& sheets);    // every "bt-" frame
void drawIcons(Sheets& sheets);      // "ic-", "b-", emotions, bubbles, marks, the firefly
void drawPanels(Sheets& sheets);     // panels, cards, dialog frames, list rows, the title logo

// Full-screen backgrounds, overlay textures and the loading logo, under `assets`/drawable/.
void writeTextures(const std::filesystem::path& assets);
// The skeleton stand-ins under drawable/skel/: both miners, the explosion and the bomb hint.
void writeSkeletons(const std::filesystem::path& assets);
void writeMinerSkeletons(const std::filesystem::path& folder);
void writeEffectSkeletons(const std::filesystem::path& folder);

} // namespace gfx
