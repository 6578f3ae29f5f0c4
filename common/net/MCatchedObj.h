#pragma once
// MCatchedObj: one object the aiming laser touched during an online shot, as the shot request
// reports it to the game server.

#include <string>

// An object id and its distance from the laser's root.
struct MCatchedObj {
    std::string id;       // object id; its first letter is the object's kind
    float distance = 0.f; // design points, straight line from the own miner's rest point
};
