#pragma once
// PhysicsContactListener: contact callbacks, owned by the node it is added to.
//
// Every enabled contact listener in the stepped scene's tree (visible or not) receives every contact,
// in tree order; the handlers tell the bodies apart by tag and name. Callbacks run on the main thread
// in the physics step. onContactBegin's answer says whether the bodies should collide; no collision
// response is ever applied, so it changes nothing, and the pair still gets its separate event.

#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsContact.h"

#include <functional>

namespace engine {

// Listens for bodies beginning and ending contact; unset callbacks are skipped.
class PhysicsContactListener : public EventListener {
public:
    static RefPtr<PhysicsContactListener> create() { return make<PhysicsContactListener>(); }
    PhysicsContactListener() : EventListener(Kind::Contact) {}

    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<void(PhysicsContact&)> onContactSeparate;
};

} // namespace engine
