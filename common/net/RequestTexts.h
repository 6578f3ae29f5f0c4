#pragma once
// RequestTexts: the texts that requests carry under "d" when a value has several parts. Parts are
// joined with backquotes and other separators; numbers follow the C formatting rules.
//
// Pure functions on any thread.

#include "common/net/MCatchedObj.h"

#include <string>
#include <vector>

// "%d`%s": the angle (whole degrees, negative when the hook points right), then each caught object
// as "id,distance:" with the distance in "%f", or "null" when the laser touched nothing.
std::string shotText(int angle, const std::vector<MCatchedObj>& objs);

// "%d`%s`%s`%s": bombs bought, then the strength, solution and clover flags as true/false.
std::string shoppingText(int bombs, bool strength, bool solution, bool clover);

// One group a TNT in map order, joined by ":"; a group is the TNT's id and the ids of the other
// objects in its blast reach, joined by ",". Each inner list starts with the TNT's id.
std::string tntTableText(const std::vector<std::vector<std::string>>& groups);
