#pragma once
// The physics kind tags every body of a match carries.
// Plain data: usable from any thread.

#include <string_view>

// Kind tags: each body stores its tag as both its collision and contact-test mask, so a contact
// handler reads the two tags to tell what touched what, and the body names to tell which one.
enum class PhysicsKind : int {
    Object = 100,     // a map object; body name = the object id
    Laser = 200,      // the aiming laser
    FirstHook = 300,  // the practice hook and the first online hook
    SecondHook = 400, // the second online hook
};

constexpr int physicsTag(PhysicsKind kind) {
    return static_cast<int>(kind);
}

inline constexpr std::string_view kLaserBodyName = "lz";
inline constexpr std::string_view kFirstHookName = "h1";
inline constexpr std::string_view kSecondHookName = "h2";
