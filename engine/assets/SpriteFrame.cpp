/*
 * Builds counted frames that each hold their own reference to the texture, so a frame keeps its
 * sheet alive even after the texture cache forgets it.
 */
#include "engine/assets/SpriteFrame.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture>& texture, Rect rectInPixels) {
    // Without a separate size, the picture stands for exactly the pixels it covers.
    return create(texture, rectInPixels, rectInPixels.size);
}

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture>& texture, Rect rectInPixels,
                                        Size originalSize) {
    return make<SpriteFrame>(texture, rectInPixels, originalSize);
}

SpriteFrame::SpriteFrame(const RefPtr<Texture>& texture, Rect rectInPixels, Size originalSize)
    : texture_(texture), rect_(rectInPixels), originalSize_(originalSize) {}

} // namespace engine
