/*
 * Steps the running actions in order and puts off structural changes until no pass is using the
 * list. An entry starts in entries_, or in added_ when it arrives during a pass. Stopping only
 * marks it removed; sweep later moves it to graveyard_ and releases it there.
 */
#include "engine/actions/ActionManager.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(const RefPtr<Action>& action, Node* target) {
    if (!action || !target) return;
    assert(!action->getTarget() && "an action runs on one node at a time");
    // A bound target means the action is still running somewhere. stopEntry clears it through
    // stop(), so a completed action can be added again.
    if (action->getTarget()) return;
    action->startWithTarget(target);
    (updating_ ? added_ : entries_).push_back(Entry{RefPtr<Node>(target), action});
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Indexing, not iterators: entries_ does not grow during the pass, but references to it would be
    // the first thing to break if that ever changed.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        Action& action = *entries_[i].action;
        action.step(dt);
        // The step may have stopped its own entry, which must not be stopped a second time.
        if (!entries_[i].removed && action.isDone()) stopEntry(entries_[i]);
    }
    updating_ = false;
    // An entry both added and stopped during the pass comes over still marked, and the sweep below
    // drops it.
    for (Entry& entry : added_)
        entries_.push_back(std::move(entry));
    added_.clear();
    sweep();
}

void ActionManager::removeAction(Action* action) {
    removeWhere([action](const Entry& entry) { return entry.action.get() == action; });
}

void ActionManager::removeActionsByTag(int tag, const Node* target) {
    removeWhere([tag, target](const Entry& entry) {
        return entry.target.get() == target && entry.action->getTag() == tag;
    });
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    removeWhere([target](const Entry& entry) { return entry.target.get() == target; });
}

void ActionManager::removeAllActions() {
    removeWhere([](const Entry&) { return true; });
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const auto counts = [target](const Entry& entry) {
        return !entry.removed && entry.target.get() == target;
    };
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), counts) +
                                    std::count_if(added_.begin(), added_.end(), counts));
}

template <typename Match> void ActionManager::removeWhere(Match match) {
    for (Entry& entry : entries_) {
        if (!entry.removed && match(entry)) stopEntry(entry);
    }
    for (Entry& entry : added_) {
        if (!entry.removed && match(entry)) stopEntry(entry);
    }
    // Sweeping during a pass would shift entries under update's index and could release the action
    // being stepped.
    if (!updating_) sweep();
}

void ActionManager::stopEntry(Entry& entry) {
    entry.removed = true;
    dirty_ = true;
    entry.action->stop();
}

void ActionManager::sweep() {
    if (!dirty_) return;
    // Cleared before anything is released, because a destructor may mark further entries and call
    // sweep again.
    dirty_ = false;
    std::size_t kept = 0;
    for (Entry& entry : entries_) {
        if (entry.removed) {
            graveyard_.push_back(std::move(entry));
        } else {
            // Compacts in place and keeps the order: with A, removed, C, the entry C moves to slot
            // 1 and kept ends at 2.
            if (&entry != &entries_[kept]) entries_[kept] = std::move(entry);
            ++kept;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    // Releasing may destroy a node or a closure whose destructor comes back here (a node's cleanup
    // stopping its children's actions); by now the lists are consistent, so that is safe.
    while (!graveyard_.empty()) {
        // Taken off the list before it dies at the end of this iteration, so a nested sweep can
        // safely change graveyard_.
        Entry dead = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
}

} // namespace engine
