#pragma once
// ScreenEvents: the screens' game-server events, as the main scene's dispatch is given them — the room
// and between-round shop events (100 to 199, with the chat's and the coin packs'), the online match's
// (200 to 299) and a held seat's (700 to 799). The rows live beside the screens they drive, in the
// start-up wiring, which alone knows every screen's type. The tables are fixed when the program is
// built; their handlers run on the socket's receive thread (see scene/EventRows.h).

#include "scene/EventRows.h"

const EventRows& roomEvents();
const EventRows& matchEvents();
const EventRows& heldSeatEvents();
