#pragma once
// BombButton: the bomb button of a match screen — its picture anchored at its top right, the bomb
// count written on it, and the bomb hint that plays over it. Both match screens build theirs here.
// Main thread only; the screen's menu keeps the button, the button its count and hint.

#include "engine/scene/Label.h"
#include "engine/scene/SkeletonAnimation.h"
#include "engine/ui/MenuItemImage.h"

// The pieces of one bomb button.
struct BombButton {
    static inline const engine::Vec2 kTopRight{1250, 558}; // design points
    static constexpr float kCountSize = 30;                // points
    static inline const engine::Vec2 kCountBottomLeft{63, 27};

    static BombButton create(engine::MenuCallback onPress);
    // "x" and the number of bombs.
    void showCount(int bombs) const;
    // The hint's sound and animation (for a stone on the hook while bombs are left).
    void playHint() const;

    engine::RefPtr<engine::MenuItemImage> button;
    engine::RefPtr<engine::Label> count;
    engine::RefPtr<engine::SkeletonAnimation> hint;
};
