#include "engine/director/Scheduler.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

namespace engine {

void Scheduler::scheduleUpdate(Node* node) {
    assert(!isScheduled(node));
    nodes_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    const auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it == nodes_.end()) return;
    if (updating_) {
        *it = nullptr; // the pass is walking the list: swept afterwards
        holes_ = true;
    } else {
        nodes_.erase(it);
    }
}

bool Scheduler::isScheduled(const Node* node) const {
    return node && std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end();
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Only the nodes listed when the pass began; later ones start next frame.
    const std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* node = nodes_[i];
        if (!node) continue;
        const RefPtr<Node> keep(node); // its update may remove it from the tree
        node->update(dt);
    }
    updating_ = false;
    if (holes_) {
        nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), nullptr), nodes_.end());
        holes_ = false;
    }
}

void Scheduler::unscheduleAll() {
    if (updating_) {
        std::fill(nodes_.begin(), nodes_.end(), nullptr);
        holes_ = true;
    } else {
        nodes_.clear();
    }
}

} // namespace engine
