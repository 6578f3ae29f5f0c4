/*
 * Turns map entry texts into objects on the layer and keeps the live list in step with what the
 * layer shows. saveMapData parses the texts into entries_, genMap passes each entry to
 * createObject, and an accepted object is then held by both the layer and objects_. Lookups scan
 * that list from the front, and removal takes an object out of both places.
 */
#include "game/MapObjects.h"

#include "engine/scene/Node.h"

#include <algorithm>

void MapObjects::saveMapData(const std::vector<std::string>& entries) {
    clear();
    entries_.reserve(entries.size());
    for (const std::string& text : entries)
        entries_.push_back(parseMapEntry(text));
    genMap();
}

void MapObjects::genMap() {
    // Appends to the live list without emptying it, so a second call without clear() would build
    // the objects twice.
    objects_.reserve(objects_.size() + entries_.size());
    for (const MObj& entry : entries_)
        createObject(entry);
}

Obj* MapObjects::createObject(const MObj& entry) {
    auto obj = Obj::create(entry.id, engine::Vec2(float(entry.x), float(entry.y)), true);
    if (!obj) return nullptr;
    layer_->addChild(obj, kObjectDepth);
    objects_.push_back(obj);
    return obj.get();
}

Obj* MapObjects::getObject(const std::string& id) const {
    const auto found = std::find_if(objects_.begin(), objects_.end(),
                                    [&id](const engine::RefPtr<Obj>& obj) { return obj->getId() == id; });
    return found == objects_.end() ? nullptr : found->get();
}

bool MapObjects::contains(const Obj* obj) const {
    // Only addresses are compared; obj itself is not read.
    return std::any_of(objects_.begin(), objects_.end(),
                       [obj](const engine::RefPtr<Obj>& live) { return live.get() == obj; });
}

void MapObjects::removeMarked() {
    // Runs every frame: in place, without allocating.
    const auto isMarked = [](const engine::RefPtr<Obj>& obj) { return obj->isMarked(); };
    // Objects leave the layer before the erase, because remove_if does not preserve the pointers
    // it moves past the new end.
    for (const auto& obj : objects_)
        if (isMarked(obj)) obj->removeFromParent();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), isMarked), objects_.end());
}

void MapObjects::clear() {
    for (const auto& obj : objects_)
        obj->removeFromParent();
    objects_.clear();
    entries_.clear();
}
