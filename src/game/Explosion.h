#pragma once
// Explosions on a match map: which objects a TNT blast takes, how far apart two objects are, and the
// blast's picture and sound.
//
// A blast takes the TNT itself and every free (not caught) object whose centre lies within 200 points
// of the TNT's centre, whatever the objects' sizes. It does not chain: another TNT in range is taken
// (and shows its own blast when the match removes it) but what lies around that one is not. Taking the
// objects off the map is the match's job, on its next frame step; this module only names them.
//
// Main thread only. An effect is a child of the layer it is shown on and takes itself away after two
// seconds, whatever the match does meanwhile.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "game/Obj.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

inline constexpr float kBlastEffectSeconds = 2.0f; // how long the blast picture stays
inline constexpr int kBlastEffectDepth = 1;        // with the map objects
inline constexpr const char* kExplodeSound = "raw/so-explode.mp3";

// Distance between the positions of two objects, in design points (worked out in double precision).
float getObjsRange(const Obj& a, const Obj& b);

// The ids a blast of `tnt` takes: its own first, then every other object of `objects`, in list order,
// that is not caught and lies within the blast radius.
std::vector<std::string> objIdsEffectByTNT(const std::vector<engine::RefPtr<Obj>>& objects, const Obj& tnt);

// Plays the blast sound and shows the blast at `position` (in `layer`'s space) for two seconds.
void createExplodeEffect(engine::Node& layer, engine::Vec2 position);
