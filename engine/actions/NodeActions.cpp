// The action members of Node: they hand over to the director's action manager.

#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
ActionManager& actionManager() {
    return Director::getInstance().getActionManager();
}
} // namespace

// The returned raw pointer is the one held in `action` and carries no reference of its own, so a
// caller that wants to keep the action must hold a RefPtr.
Action* Node::runAction(const RefPtr<Action>& action) {
    actionManager().addAction(action, this);
    return action.get();
}

void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The target test keeps this node from stopping an action that runs on another one; such a
    // call does nothing.
    if (action && action->getTarget() == this) actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager().removeActionsByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

} // namespace engine
