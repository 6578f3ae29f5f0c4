#pragma once
// The game's two background music loops. Each plays round seamlessly: the last bar leads back
// into the first, and every note or echo ringing over the end is heard at the start.

#include "Samples.h"

namespace soundgen {

// Home, room and shop screens: an unhurried F major tune on mallets and a plucked string over
// warm pads, soft bass and brushed percussion, with water dripping in the cave. 8 bars at 92 bpm.
Samples roomMusic();

// The two match screens: a driving A minor groove of bass, plucked arpeggios and drums, with a
// reedy lead in its second half and the clink of picks on rock. 16 bars at 132 bpm.
Samples gameMusic();

} // namespace soundgen
