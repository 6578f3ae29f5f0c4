/*
 * Keeps focus in one shared pointer, which blur clears only for its holder.
 */
#include "engine/input/TextInputTarget.h"

namespace engine {

TextInputTarget::~TextInputTarget() {
    blur();
}

void TextInputTarget::focus() {
    focused_ = this;
}

void TextInputTarget::blur() {
    if (focused_ == this) focused_ = nullptr;
}

} // namespace engine
