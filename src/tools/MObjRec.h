#pragma once
// MObjRec: what the map preview's laser scan found for one object. Plain data.

#include <string>

// One scanned object: where the sweeping laser met it and how far it lies from the laser's root.
struct MObjRec {
    std::string id;
    int angleOut = 0;    // laser angle, whole degrees, when the contact ended
    int angleIn = 0;     // laser angle, whole degrees, when the contact began
    double distance = 0; // design points from the laser's root to the object's position
};
