// The input members of Node: the listeners it owns. The dispatcher keeps what it is calling alive,
// so removing a listener (or the node) inside a callback is safe.

#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

void Node::addEventListener(const RefPtr<EventListener>& listener) {
    if (!listener) return;
    const bool present =
        std::any_of(listeners_.begin(), listeners_.end(),
                    [&listener](const RefPtr<EventListener>& own) { return own == listener; });
    if (!present) listeners_.push_back(listener);
}

void Node::removeEventListener(EventListener* listener) {
    // Held until the list is consistent: the last reference may go, and the listener's callbacks may
    // own things whose destruction reaches back into this node.
    RefPtr<EventListener> keep(listener);
    std::erase_if(listeners_, [listener](const RefPtr<EventListener>& own) { return own.get() == listener; });
}

} // namespace engine
