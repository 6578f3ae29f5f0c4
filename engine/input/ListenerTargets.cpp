/*
 * Gathers listeners by walking a node tree against its drawing order, and later re-tests a
 * gathered one against the current state of its node and ancestors. Nothing here changes the tree.
 */
#include "engine/input/ListenerTargets.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

void collectListeners(Node& root, EventListener::Kind kind, Reach reach, std::vector<ListenerTarget>& out) {
    if (reach == Reach::VisibleOnly && !root.isVisible()) return;
    const auto& children = root.getChildren(); // drawing order
    // Counts the children not yet visited and is shared by both loops. With z values -1, 0 and 2,
    // the first loop takes 2 and 0 and stops at next = 1; the second takes the -1 child after the
    // node's own listeners.
    std::size_t next = children.size();
    while (next > 0 && children[next - 1]->getLocalZOrder() >= 0) {
        collectListeners(*children[--next], kind, reach, out);
    }
    for (const auto& listener : root.getEventListeners()) {
        if (listener->getKind() == kind && listener->isEnabled())
            out.push_back({RefPtr<Node>(&root), listener});
    }
    while (next > 0)
        collectListeners(*children[--next], kind, reach, out);
}

bool isAttached(const Node& node, const EventListener& listener) {
    const auto& listeners = node.getEventListeners();
    return std::any_of(listeners.begin(), listeners.end(),
                       [&listener](const RefPtr<EventListener>& own) { return own.get() == &listener; });
}

bool isUnder(const Node& node, const Node& root, Reach reach) {
    for (const Node* at = &node; at; at = at->getParent()) {
        // Tested before the match with root, so an invisible root fails too; ancestors above root
        // are not looked at.
        if (reach == Reach::VisibleOnly && !at->isVisible()) return false;
        if (at == &root) return true;
    }
    return false;
}

bool isReachable(const ListenerTarget& target, const Node& root, Reach reach) {
    return target.listener->isEnabled() && isAttached(*target.node, *target.listener) &&
           isUnder(*target.node, root, reach);
}

} // namespace engine
