#include "ui/HelpDialog.h"

#include "core/LanguageManager.h"
#include "engine/platform/Trace.h"
#include "engine/scene/SkeletonAnimation.h"
#include "engine/ui/MenuItemImage.h"

#include <cmath>
#include <string>

namespace {

// Panel points (780 x 520, origin bottom left) unless said otherwise.
constexpr float kTextFontSize = 26, kPageFontSize = 24;
constexpr engine::Vec2 kTextCentre{390, 165};
constexpr float kTextWidth = 680;
constexpr float kPictureY = 300; // the middle of the picture band
constexpr engine::Vec2 kPageNumber{450, 52}; // between the ok button and the next arrow
constexpr engine::Vec2 kPreviousButton{-300, 52}, kNextButton{300, 52}, kOkButton{-130, 52}; // menu points
constexpr float kMinerScale = 0.9f;

// One page's title and text keys; buildPage lays out its picture.
struct HelpPage {
    const char* titleKey;
    const char* textKey;
};
constexpr HelpPage kPages[DialogHelp::kPageCount] = {
    {"dg_help_hook_title", "txt_help_hook"},
    {"dg_help_values_title", "txt_help_values"},
    {"dg_help_tnt_title", "txt_help_tnt"},
    {"dg_help_online_title", "txt_help_online"},
};

} // namespace

engine::RefPtr<DialogHelp> DialogHelp::create() {
    auto dialog = engine::make<DialogHelp>();
    dialog->initialize("", DialogType::Help);
    dialog->hideOnTouchOutside = true;
    dialog->previousAction = [raw = dialog.get()] { raw->previousPage(); };
    dialog->nextAction = [raw = dialog.get()] { raw->nextPage(); };
    dialog->previousButton = dialog->addButton("bt-page-l", kPreviousButton, dialog->previousAction);
    dialog->nextButton = dialog->addButton("bt-page-r", kNextButton, dialog->nextAction);
    dialog->addButton("bt-v", kOkButton, dialog->okAction);
    auto number = engine::Label::createWithTTF("", kFont, kPageFontSize);
    number->setColor(kContentColor);
    number->setPosition(kPageNumber);
    dialog->addChild(number);
    dialog->pageNumber = number.get();
    dialog->showPage(0);
    return dialog;
}

void DialogHelp::showPage(int index) {
    if (index < 0 || index >= kPageCount || index == page) return;
    page = index;
    buildPage();
    engine::Trace::emit("help-page", {{"page", page + 1}});
}

void DialogHelp::buildPage() {
    if (pageContent) removeChild(pageContent);
    auto content = engine::Node::create();
    addChild(content);
    pageContent = content.get();

    const HelpPage& shown = kPages[page];
    titleLabel->setString(LanguageManager::getString(shown.titleKey));
    centreTitleOn({getContentSize().width / 2, getContentSize().height - kBannerMiddle});
    auto text = engine::Label::createWithTTF(LanguageManager::getString(shown.textKey), kFont, kTextFontSize,
                                             {kTextWidth, 0}, engine::TextHAlignment::Center,
                                             engine::TextVAlignment::Center);
    text->setColor(kContentColor);
    text->setPosition(kTextCentre);
    pageContent->addChild(text);

    switch (page) {
    case 0: // the miner, the rope going down at an angle, the hook, a nugget below it
        addMiner({240, kPictureY - 60}, false);
        addPicture("hookl.png", {420, kPictureY - 10}, 1.3f);
        addPicture("gold-2.png", {560, kPictureY - 20});
        break;
    case 1: // dear and light first, then gold from small to big, then a stone
        addPicture("diamond.png", {150, kPictureY});
        addPicture("jewelry.png", {250, kPictureY});
        addPicture("gold-3.png", {350, kPictureY});
        addPicture("gold-1.png", {480, kPictureY}, 0.7f);
        addPicture("stone-2.png", {630, kPictureY}, 0.8f);
        break;
    case 2:
        addPicture("TNT.png", {200, kPictureY});
        addPicture("ic-bomb.png", {390, kPictureY}, 0.9f);
        addPicture("bag.png", {580, kPictureY});
        break;
    default: // two miners, one each side
        addMiner({230, kPictureY - 60}, false);
        addPicture("ic-vs.png", {390, kPictureY}, 0.5f);
        addMiner({550, kPictureY - 60}, true);
        break;
    }

    pageNumber->setString(std::to_string(page + 1) + " / " + std::to_string(kPageCount));
    // No arrow where there is no page to turn to.
    previousButton->setVisible(page > 0);
    nextButton->setVisible(page + 1 < kPageCount);
}

void DialogHelp::addPicture(const char* frame, engine::Vec2 position, float scale) {
    auto picture = engine::Sprite::createWithSpriteFrameName(frame);
    if (!picture) return;
    picture->setPosition(position);
    picture->setScale(scale);
    pageContent->addChild(picture);
}

void DialogHelp::addMiner(engine::Vec2 position, bool wolf) {
    auto figure = wolf ? engine::SkeletonAnimation::createWithJsonFile("drawable/skel/wolf.json", "drawable/skel/wolf.atlas")
                       : engine::SkeletonAnimation::createWithJsonFile("drawable/skel/monkey.json",
                                                                       "drawable/skel/monkey.atlas");
    if (!figure) return;
    figure->setPosition(position);
    figure->setScale(kMinerScale);
    figure->setAnimation(0, "idle", true);
    pageContent->addChild(figure);
}

// A swipe turns towards where it came from (right to left: the next page); a tap turns by the half
// of the panel it lands on.
void DialogHelp::onTouchEnded(const engine::Touch& touch) {
    const float across = touch.location.x - touch.startLocation.x;
    if (std::fabs(across) >= kSwipeDistance) {
        across < 0 ? nextPage() : previousPage();
        return;
    }
    convertToNodeSpace(touch.location).x >= getContentSize().width / 2 ? nextPage() : previousPage();
}

bool DialogHelp::takeKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Right) {
        nextPage();
        return true;
    }
    if (key == engine::KeyCode::Left) {
        previousPage();
        return true;
    }
    return false;
}
