#pragma once
// MapObjects: the objects of one map as a match layer shows them — the parsed entries in layout order
// and the live objects on the layer, with lookup by id and the removal of marked objects.
//
// Every match layer (practice, online, the map tools) keeps one of these instead of its own lists.
// It does not decide when objects are caught, scored or bombed; the match does that through the
// objects' flags, and calls removeMarked() once a frame.
//
// Main thread only. The layer owns this and outlives it; the objects are kept by the layer (as their
// parent) and by the live list.

#include "common/game/MapLayout.h"
#include "engine/base/Ref.h"
#include "game/Obj.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

// The entries and live objects of the map shown on one layer.
class MapObjects {
public:
    static constexpr int kObjectDepth = 1; // above the background, below the hook

    explicit MapObjects(engine::Node& layer) : layer_(&layer) {}

    // Empties both lists (taking the objects off the layer), parses every entry text and builds them.
    void saveMapData(const std::vector<std::string>& entries);
    // Creates an object for every entry, in list order.
    void genMap();
    // Adds the entry's object, with its body, to the layer and the live list. Entries whose id does
    // not start with a kind letter are skipped (null): not shown, never caught.
    Obj* createObject(const MObj& entry);
    // The first live object with this id, or null. With two objects of one id only the first is found.
    Obj* getObject(const std::string& id) const;
    // Whether `obj` is still one of the live objects (one kept alive elsewhere may have left the map).
    bool contains(const Obj* obj) const;
    // Takes every marked object off the layer and out of the live list.
    void removeMarked();
    // Takes every object off the layer and empties both lists.
    void clear();

    const std::vector<MObj>& getEntries() const { return entries_; }
    const std::vector<engine::RefPtr<Obj>>& getObjects() const { return objects_; }

private:
    engine::Node* layer_; // not owned: the layer owns this
    std::vector<MObj> entries_;
    std::vector<engine::RefPtr<Obj>> objects_;
};
