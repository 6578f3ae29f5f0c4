#pragma once
// Colours: 8-bit channels, straight (not premultiplied) alpha.

#include <cstdint>

namespace engine {

// An opaque colour, one byte a channel.
struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

// A colour with its alpha, one byte a channel.
struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, std::uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// Channels from 0 to 1 (values outside are clamped when converted to bytes).
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;

    constexpr Color4B toColor4B() const { return {toByte(r), toByte(g), toByte(b), toByte(a)}; }

private:
    static constexpr std::uint8_t toByte(float channel) {
        const float clamped = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
        return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
    }
};

} // namespace engine
