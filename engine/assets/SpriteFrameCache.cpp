/*
 * Turns an XML frame list into frames that are later looked up by name. Both file-based calls end
 * in load, which reads the file, parses it and settles on a texture before it touches the frame
 * map, so a failure on the way leaves the registered frames as they were. Each listed rectangle is
 * checked against the texture's pixel size before its frame is stored.
 */
#include "engine/assets/SpriteFrameCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

namespace engine {

namespace {

// A whole decimal integer, or nothing ("12px", "", "1e3" are not numbers here).
std::optional<int> parseInt(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // from_chars stops at the first character it cannot use, so "12px" parses as 12 and is refused
    // only because stop is not at the end. A number too large for int comes back as an error.
    if (error != std::errc() || stop != end || stop == text) return std::nullopt;
    return value;
}

// The frame's rectangle when it is readable, not empty and inside a width x height image.
std::optional<Rect> frameRect(const pugi::xml_node& frame, int width, int height) {
    const auto x = parseInt(frame.attribute("x").value());
    const auto y = parseInt(frame.attribute("y").value());
    const auto w = parseInt(frame.attribute("w").value());
    const auto h = parseInt(frame.attribute("h").value());
    // pugixml gives empty text for an absent attribute, so a missing number is refused here just
    // like a malformed one.
    if (!x || !y || !w || !h) return std::nullopt;
    // Once x and y are known not to be negative, the subtractions below cannot overflow. In an
    // image 100 wide, x = 90 allows w up to 10, and 11 is refused.
    if (*x < 0 || *y < 0 || *w <= 0 || *h <= 0) return std::nullopt;
    // Compared as differences so that huge values cannot overflow.
    if (*w > width - *x || *h > height - *y) return std::nullopt;
    return Rect(static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*w),
                static_cast<float>(*h));
}

} // namespace

SpriteFrameCache::SpriteFrameCache() = default;

SpriteFrameCache::SpriteFrameCache(TextureCache& textures) : textures_(&textures) {}

TextureCache& SpriteFrameCache::textures() const {
    // Looked up at each use, so building the cache with the default constructor does not touch the
    // director.
    return textures_ ? *textures_ : Director::getInstance().getTextureCache();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return load(plistPath, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, Texture* texture) {
    // load takes a null texture to mean the list's own image, so null has to be refused before the
    // call.
    if (!texture) {
        lastError_ = plistPath + ": no texture given";
        return false;
    }
    return load(plistPath, texture);
}

bool SpriteFrameCache::load(const std::string& plistPath, Texture* givenTexture) {
    auto fail = [&](const std::string& reason) {
        lastError_ = plistPath + ": " + reason;
        return false;
    };
    std::string readError;
    const auto bytes = FileUtils::getInstance().getDataFromFile(plistPath, &readError);
    if (!bytes) return fail(readError);

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes->data(), bytes->size());
    if (!parsed) return fail(std::string("not a frame list: ") + parsed.description());
    const pugi::xml_node root = document.child("frames");
    if (!root) return fail("no <frames> element");

    RefPtr<Texture> texture(givenTexture);
    if (!texture) {
        const std::string image = root.attribute("image").value();
        if (image.empty()) return fail("<frames> names no image");
        const std::string imagePath = FileUtils::directoryOf(plistPath) + image;
        texture = textures().addImage(imagePath);
        if (!texture) return fail("cannot load the sheet image " + imagePath);
    }

    for (const pugi::xml_node& frame : root.children("frame")) {
        const std::string name = frame.attribute("name").value();
        const auto rect = frameRect(frame, texture->getPixelsWide(), texture->getPixelsHigh());
        if (name.empty() || !rect) continue;
        frames_[name] = SpriteFrame::create(texture, *rect);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // The result is borrowed from the map: a caller that keeps it past a replacement of the name
    // or removeSpriteFrames needs its own RefPtr.
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
}

} // namespace engine
