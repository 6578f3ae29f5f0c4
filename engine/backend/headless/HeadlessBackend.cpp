#include "engine/backend/headless/HeadlessBackend.h"

#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"

namespace engine {

HeadlessBackend::HeadlessBackend(Options options) {
    if (options.realtime) pacer_.emplace(kFramePeriod);
}

void HeadlessBackend::pollEvents(Director& director) {
    // Frames run far faster than the loader decodes: each one first waits for the pictures asked for
    // before it, so a run shows the same thing at the same frame every time.
    director.getTextureCache().waitUntilIdle(kPictureLoadWait);
}

bool HeadlessBackend::wantsDraw(std::uint64_t frame) const {
    return screenshots_.wanted(frame);
}

void HeadlessBackend::drawFrame(std::uint64_t frame, const DrawScene& drawScene) {
    screenshots_.capture(frame, drawScene);
}

void HeadlessBackend::waitForNextFrame() {
    if (pacer_) pacer_->wait();
}

Vec2 HeadlessBackend::windowToDesign(Vec2 windowPoint) const {
    return Vec2(windowPoint.x, kDesignSize.height - windowPoint.y);
}

} // namespace engine
