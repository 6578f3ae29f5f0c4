#pragma once
// FaultInjection: runs a store save in a child process and kills it just before each of the save's file
// steps in turn, so a test can look at what every possible kill leaves on disk.

#include "engine/platform/SafeFile.h"

#include <functional>
#include <vector>

namespace testsupport {

// Round k (k = 1, 2, ...) forks a child that runs `save` and is killed by SIGKILL just before its k-th
// file step; `afterKill` then runs in this process with that step. Stops with the first round that
// finishes unkilled (its changes are on disk when this returns). Returns the steps killed at, in order;
// a child that fails in another way is a test failure.
std::vector<engine::safe_file::Step> killAtEveryStep(const std::function<void()>& save,
                                                     const std::function<void(engine::safe_file::Step)>& afterKill);

} // namespace testsupport
