#pragma once
// Finding the listeners of a tree, front-most first, and checking later that one is still reachable.
//
// Shared by the input dispatch (visible nodes only) and the contact events (every node in the tree).
// Callbacks may change the tree, so the dispatchers collect first, keep what they collected alive,
// and check each listener again right before calling it. Main thread only.

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"

#include <vector>

namespace engine {

class Node;

// A listener with the node that owns it; holding one keeps both alive.
struct ListenerTarget {
    RefPtr<Node> node;
    RefPtr<EventListener> listener;
};

enum class Reach { VisibleOnly, WholeTree };

// Appends the enabled listeners of `kind` under `root` to `out`, front-most first: for each node, its
// children with z >= 0 from the last drawn to the first, its own listeners in the order added, then
// its children with z < 0 from the last drawn to the first. VisibleOnly skips invisible subtrees.
void collectListeners(Node& root, EventListener::Kind kind, Reach reach, std::vector<ListenerTarget>& out);

// True while the listener is still attached to its node, enabled, and the node is under `root`
// (and, for VisibleOnly, shown: it and every ancestor visible).
bool isReachable(const ListenerTarget& target, const Node& root, Reach reach);

// True while `listener` is still one of `node`'s listeners.
bool isAttached(const Node& node, const EventListener& listener);

// True when `node` is `root` or below it (and, for VisibleOnly, it and every ancestor are visible).
bool isUnder(const Node& node, const Node& root, Reach reach);

} // namespace engine
