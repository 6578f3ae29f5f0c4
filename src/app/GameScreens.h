#pragma once
// GameScreens: the game's six screens, its overlays and its dialog table, as the main scene is built from
// them. The one place that knows every screen's type, above both the main scene and the screens (which
// call it).
// Main thread only.

#include "scene/MainScene.h"

// The parts the start-up sequence builds the main scene from.
MainSceneParts gameSceneParts();
