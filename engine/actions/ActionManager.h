#pragma once
// ActionManager: runs every node's actions once a frame, in the actions step. Main thread only.
// A node with running actions is kept alive here until they end or are stopped.

namespace engine {

class ActionManager {
public:
    void update(float dt);
};

} // namespace engine
