#pragma once
// ActionManager: runs every node's actions once a frame, in the actions step. Main thread only.
// A node with running actions is kept alive here until they end or are stopped.
//
// Actions advance in the order they were run. Changes during the pass are safe: an action run during
// it (by a CallFunc, say) takes its first step in the next frame; an action stopped during it gets no
// further step, even later in the same pass. Whatever the pass stops or completes is released after
// the pass, so a callback may remove its own node or stop its own action. A frame with no changes
// allocates nothing.

#include "engine/actions/Action.h"

#include <cstddef>
#include <vector>

namespace engine {

class Node;

// The list of running actions and the nodes they run on.
class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Starts `action` on `target` (Node::runAction calls this). An action runs on one node at a time.
    void addAction(const RefPtr<Action>& action, Node* target);
    // Advances every running action by `dt` seconds.
    void update(float dt);

    void removeAction(Action* action);
    // Stops every action of `target` with this tag.
    void removeActionsByTag(int tag, const Node* target);
    // Node cleanup (removal from the tree) calls this.
    void removeAllActionsFromTarget(const Node* target);
    // Stops everything (tests reset the director with it).
    void removeAllActions();
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

private:
    struct Entry {
        RefPtr<Node> target;
        RefPtr<Action> action;
        bool removed = false;
    };

    template <typename Match> void removeWhere(Match match);
    void stopEntry(Entry& entry);
    void sweep();

    std::vector<Entry> entries_;
    std::vector<Entry> added_;     // run during a pass; joins entries_ after it
    std::vector<Entry> graveyard_; // swept entries, released once the lists are consistent again
    bool updating_ = false;
    bool dirty_ = false; // some entries are marked removed
};

} // namespace engine
