#pragma once
// Obj: one catchable map object — its sprite, its contact box and the flags a match keeps on it.
//
// The kind comes from the first letter of the id (see ObjKinds.h). An object caught by a hook is
// hung under the hook and stepped with update() every frame until the hook is back at its rest
// height, when it marks itself for removal; the match layer then takes it off the map. It never
// moves by itself and has no update of its own.
//
// Main thread only. The layer that shows the object keeps it (as its parent and in its live list).

#include "engine/scene/Sprite.h"

#include <string>

// A map object: gold, stones, bones, gems, bags and TNT.
class Obj : public engine::Sprite {
public:
    static constexpr float kFollowOffset = 20.0f; // points kept below the hook point while pulled
    static constexpr float kNotFollowing = -1.0f; // followY while no hook reels the object in
    static constexpr int kNoCatcher = -1;

    // The object for `id` centred on `position` (design points). With `withBody` it gets a contact box
    // the size of its sprite, tagged as a map object and named by the id. Null when the id does not
    // start with a kind letter: such an object can be neither shown nor caught.
    static engine::RefPtr<Obj> create(const std::string& id, engine::Vec2 position, bool withBody);

    // The sprite frame of a kind letter, storing the kind's weight; null for any other text.
    engine::SpriteFrame* getResource(const std::string& kindLetter);

    const std::string& getId() const { return id; }
    std::string getType() const { return type; }
    bool isType(const std::string& kindLetter) const { return type == kindLetter; }
    bool isStone() const; // big or small: what a bomb is worth throwing at
    float getWeight() const { return weight; }
    int getCatcher() const { return catcher; }
    void setCatcher(int index) { catcher = index; }

    // The flags only ever go from false to true.
    bool isCatched() const { return catched; }
    void setCatched() { catched = true; }
    bool isPulled() const { return pulled; }
    void setPulled() { pulled = true; }
    bool isMarked() const { return marked; }
    void setMarked() { marked = true; }
    bool isKilled() const { return killed; }
    void setKilled() { killed = true; }

    // The height (design points) at which the reeled-in object is taken away.
    void follow(float y) { followY = y; }
    float getFollowY() const { return followY; }
    // Hangs the object by its top centre under the hook, tilted by the shot angle (degrees), until the
    // hook is back at `restHeight`; done once, when the hook starts to reel it in.
    void hangFromHook(float shotAngle, float restHeight);
    using engine::Sprite::update;
    // Per-frame follow step while a hook reels the object in; `hookPoint` in the layer's space.
    void update(engine::Vec2 hookPoint);

    Obj() = default;

protected:
    ~Obj() override = default;

private:
    std::string type; // the kind letter, one character
    std::string id;
    float followOffset = kFollowOffset;
    float weight = 0.0f;
    int catcher = kNoCatcher; // index of the miner whose hook holds the object (online match)
    bool catched = false;
    bool pulled = false;
    bool marked = false;
    bool killed = false;
    float followY = kNotFollowing;
};
