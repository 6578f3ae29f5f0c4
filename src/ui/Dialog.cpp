/*
 * Builds the panel, title and menu that the numbered dialogs share, and gives subclasses helpers
 * to put texts and buttons on it. initialize() has to run before the helpers: it sets the frame
 * that gives the panel its size, and it makes the menu and title label they reach through plain
 * pointers. Those pointers stay good because both nodes are added as children.
 */
#include "ui/Dialog.h"

#include "core/ResourceManager.h"
#include "engine/ui/MenuItemImage.h"
#include "ui/GameButton.h"

engine::RefPtr<Dialog> Dialog::create(const std::string& title, DialogType type) {
    auto dialog = engine::make<Dialog>();
    dialog->initialize(title, type);
    return dialog;
}

void Dialog::initialize(const std::string& title, DialogType dialogType) {
    type = dialogType;
    setSpriteFrame(ResourceManager::getInstance().getFrame(kPanelFrame));
    const engine::Size size = getContentSize();

    auto buttons = engine::Menu::create();
    // Button positions count from here, so x -220 lies 220 points left of the panel's middle.
    buttons->setPosition(size.width / 2, 0);
    addChild(buttons, 1);
    menu = buttons.get();

    auto label = engine::Label::createWithTTF(title, kFont, kTitleFontSize, {size.width - 2 * kTitleInset, 0},
                                              engine::TextHAlignment::Center);
    label->setTextColor({255, 255, 255, 255});
    addChild(label);
    titleLabel = label.get();
    centreTitleOn({size.width / 2, size.height - kBannerMiddle});
}

void Dialog::centreTitleOn(engine::Vec2 point) {
    titleLabel->setAnchorOnInk({0.5f, 0.5f});
    titleLabel->setPosition(point);
}

engine::Label* Dialog::addContent(const std::string& text, engine::Vec2 position, float wrapWidth) {
    auto label = engine::Label::createWithTTF(text, kFont, kContentFontSize, {wrapWidth, 0},
                                              engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setColor(kContentColor);
    label->setPosition(position);
    addChild(label);
    return label.get();
}

engine::MenuItemImage* Dialog::addButton(const std::string& frame, engine::Vec2 position,
                                         const DialogAction& action) {
    auto button = createGameButton(frame + ".png", [&action](engine::Ref*) {
        // Calling an empty std::function throws, so a button without an action has to be caught
        // here.
        if (action) action();
    });
    button->setPosition(position);
    menu->addChild(button);
    return button.get();
}
