/*
 * Passes an address to the system and reports a failure as a toast.
 */
#include "ui/OpenPage.h"

#include "core/LanguageManager.h"
#include "engine/platform/System.h"
#include "scene/MainScene.h"

namespace {
constexpr float kToastSeconds = 2.0f;
} // namespace

void openPage(const std::string& address, const std::string& shownAs) {
    // Copied, since the callback can outlive the caller's string.
    engine::System::openUrl(address, [shownAs] {
        scene().showToast(LanguageManager::getString("txt_cannot_open", shownAs), kToastSeconds);
    });
}
