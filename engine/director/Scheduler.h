#pragma once
// Scheduler: the per-frame updates — Node::update of every running node that asked for it, once a
// frame, in the order the nodes were scheduled.
//
// Safe against changes during the pass: a node scheduled during it runs from the next frame; a node
// unscheduled (or removed from the tree) during it is not called again, even later in the same pass.
// The scheduler does not own its nodes (a node leaves it when it leaves the tree); it keeps the node
// being updated alive for the length of its call, so an update may remove its own node.
//
// Main thread only.

#include <vector>

namespace engine {

class Node;

// The list of nodes updated every frame.
class Scheduler {
public:
    // Nodes call these themselves (Node::scheduleUpdate, onEnter, onExit); a node is listed at most once.
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    bool isScheduled(const Node* node) const;

    // Runs every scheduled node's update(dt); dt in seconds.
    void update(float dt);
    void unscheduleAll();

private:
    std::vector<Node*> nodes_; // not owned; nullptr marks a node unscheduled during a pass
    bool updating_ = false;
    bool holes_ = false; // some entries are nullptr and are swept after the pass
};

} // namespace engine
