#pragma once
// The game's sound effects, one recipe each. Every recipe returns the raw effect at kSampleRate;
// levels are set afterwards, when the effect is written. Recipes use fixed seeds only.

#include "Samples.h"

namespace soundgen {

Samples buttonClick();     // a soft wooden "tok" under every button press
Samples itemSelect();      // two bright bell notes: a shop item picked
Samples explosion();       // TNT: a deep thump, rushing debris, crackle
Samples failJingle();      // practice target missed: a falling, drooping horn line
Samples winJingle();       // match or level won: a rising fanfare with sparkle
Samples scoreCoin();       // points for an object on the hook: a two-note coin chime
Samples specialSparkle();  // a bag's prize: a fast rising glitter arpeggio
Samples alertDing();       // a toast appears: a clear double ding
Samples messagePop();      // a chat message arrives: two rising bubble pops
Samples reelPull();        // the hook reels in: a one-second winch ratchet that repeats cleanly
Samples purchaseSuccess(); // coins bought: a coin jingle and a bright chord
Samples purchaseFailed();  // a purchase refused: a soft two-note low buzzer
Samples bombThrow();       // a bomb thrown at the hook: a rising whoosh with a fuse hiss
Samples hookThrow();       // the hook flies out: a metal zing and the rope spinning out
Samples clockTick();       // each of the last ten seconds: a short clock tick with a beep

} // namespace soundgen
