#pragma once
// The game's alert marks (an unread chat message, a suggested action, a gift): shown, a mark blinks for
// ever, fading out and back in; hidden, it stops at full opacity. Main thread only.

#include "engine/actions/Composites.h"
#include "engine/actions/Tweens.h"
#include "engine/scene/Node.h"

// `secondsEachWay` is how long the fade out, and then the fade in, take.
inline void showAlertMark(engine::Node& mark, bool on, float secondsEachWay) {
    using namespace engine;
    mark.stopAllActions();
    mark.setOpacity(255);
    mark.setVisible(on);
    if (on)
        mark.runAction(RepeatForever::create(
            Sequence::create({FadeOut::create(secondsEachWay), FadeIn::create(secondsEachWay)})));
}
