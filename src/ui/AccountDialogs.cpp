/*
 * Builds the login and registration panels on one shared base. Each create() lays out the panel,
 * the OK and cancel buttons and the key listener through initializeAccount, then calls addField
 * from top to bottom. The order of those calls fills `fields`, which in turn decides the order of
 * the submitted texts and the way Tab moves. OK, by button or by Enter, gathers the current texts
 * with fieldTexts and hands them to the submit action without checking them.
 */
#include "ui/AccountDialogs.h"

#include "core/DataHolder.h"
#include "core/LanguageManager.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/MenuItemImage.h"

#include <algorithm>

namespace {

constexpr const char* kFieldFrame = "field-login";
const engine::Size kFieldSize{480, 80}; // points
constexpr float kFieldShift = 20;       // points the field sits right of its background's centre
constexpr float kAccountFontSize = 35;  // points
constexpr float kPasswordFontSize = 40; // bullets read better a little larger
constexpr float kPlaceholderFontSize = 35;
constexpr engine::Color3B kFieldColor{93, 207, 234};
constexpr engine::Color3B kPlaceholderColor{128, 128, 128};

// Login: fields 290 and 187 points above the panel's bottom, buttons ±250 on its edge.
constexpr float kLoginAccountY = 290, kLoginPasswordY = 187, kLoginButtonX = 250;
// Registration: three fields, buttons ±200.
constexpr float kRegisterAccountY = 293, kRegisterPasswordY = 198, kRegisterRepeatY = 102;
constexpr float kRegisterButtonX = 200;

// The register button of the login dialog, with its label.
const engine::Vec2 kRegisterButton{0, 50};
constexpr float kRegisterLabelFontSize = 40;
constexpr float kRegisterLabelY = 30;
constexpr engine::Color3B kRegisterLabelColor{107, 66, 25};

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

} // namespace

void AccountDialog::initializeAccount(const std::string& title, DialogType dialogType, float buttonX) {
    initialize(title, dialogType);
    // submitAction is looked up at the press, not here, so submit() may be called after the dialog
    // is built; as long as none is set, OK does nothing.
    okAction = [this] {
        if (submitAction) submitAction(fieldTexts());
    };
    addButton("bt-v", {buttonX, 0}, okAction);
    addButton("bt-x", {-buttonX, 0}, cancelAction);

    auto keys = engine::KeyListener::create();
    keys->onKeyPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    addEventListener(keys);
}

engine::EditBox* AccountDialog::addField(const char* placeholderKey, float y, bool password) {
    const float middle = getContentSize().width / 2;
    auto background = engine::Sprite::createWithSpriteFrameName(std::string(kFieldFrame) + ".png");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(middle, y);
    addChild(background);

    auto field = engine::EditBox::create(kFieldSize);
    field->setAnchorPoint({0.5f, 0});
    // Frame and edit box are siblings on the same bottom edge, the box 20 points further right:
    // with the panel's middle at m, the 480-point box spans m - 220 to m + 260.
    field->setPosition(middle + kFieldShift, y);
    field->setInputFlag(password ? engine::EditBox::InputFlag::Password
                                 : engine::EditBox::InputFlag::CapitalizeAllCharacters);
    field->setReturnType(engine::EditBox::ReturnType::Done);
    field->setFont(kFont, password ? kPasswordFontSize : kAccountFontSize);
    field->setFontColor(kFieldColor);
    field->setPlaceholder(text(placeholderKey));
    field->setPlaceholderFont(kFont, kPlaceholderFontSize);
    field->setPlaceholderFontColor(kPlaceholderColor);
    field->setMaxLength(kMaxFieldLength);
    addChild(field);
    // Plain pointers suffice because addChild has just made the dialog keep the field; a field
    // removed from the tree would have to leave this list too.
    fields.push_back(field.get());
    return field.get();
}

// The texts are told apart by position alone: login yields {account, password}, registration
// {account, password, repeated password}. A field added before these would shift the indices the
// submit action sees.
std::vector<std::string> AccountDialog::fieldTexts() const {
    std::vector<std::string> texts;
    for (const engine::EditBox* field : fields)
        texts.push_back(field->getText());
    return texts;
}

void AccountDialog::onTouchEnded(const engine::Touch& touch) {
    // Bounding boxes are in the coordinates of the fields' parent, this dialog, so the touch is
    // converted first. Rows stand at least 95 points apart and fields are 80 high, so a touch
    // falls in one field at most.
    const engine::Vec2 point = convertToNodeSpace(touch.location);
    for (engine::EditBox* field : fields) {
        if (field->getBoundingBox().containsPoint(point))
            field->openKeyboard();
        else
            field->closeKeyboard();
    }
}

void AccountDialog::onKeyPressed(engine::KeyCode key) {
    // The same test as for Enter: once the buttons are off, Tab must not open a keyboard again.
    if (key == engine::KeyCode::Tab && menu->isEnabled()) focusNextField();
}

// On release, so that the field's own Enter (which ends its editing on the press) has been handled.
void AccountDialog::onKeyReleased(engine::KeyCode key) {
    if (key == engine::KeyCode::Enter && menu->isEnabled()) okAction();
}

void AccountDialog::focusNextField() {
    if (fields.empty()) return;
    auto editing = std::find_if(fields.begin(), fields.end(),
                                [](const engine::EditBox* field) { return field->isEditing(); });
    // The test against end() comes first because stepping past end() is not allowed. With three
    // fields, editing number 2 leads to 3, editing 3 leads back to 1, and editing none also starts
    // at 1.
    auto next =
        editing == fields.end() || std::next(editing) == fields.end() ? fields.begin() : std::next(editing);
    (*next)->openKeyboard();
}

engine::RefPtr<DialogLogin> DialogLogin::create(const std::string& account, const std::string& password) {
    auto dialog = engine::make<DialogLogin>();
    dialog->initializeAccount(text("dg_login_title"), DialogType::Login, kLoginButtonX);
    engine::EditBox* accountField = dialog->addField("field_account", kLoginAccountY, false);
    engine::EditBox* passwordField = dialog->addField("field_password", kLoginPasswordY, true);

    auto* signUp = dialog->addButton("bt-register", kRegisterButton, dialog->registerAction);
    signUp->setAnchorPoint({0.5f, 0});
    signUp->setName(kRegisterButtonName);
    auto label = engine::Label::createWithTTF(text("bt_register"), kFont, kRegisterLabelFontSize);
    label->setTextColor({kRegisterLabelColor, 255});
    label->setAnchorPoint({0.5f, 0});
    label->setPosition(signUp->getContentSize().width / 2, kRegisterLabelY);
    signUp->addChild(label);

    // Both must be given: an account without a password counts as nothing given, and the stored
    // account is tried instead. With no stored name either, both fields stay empty and show their
    // placeholders.
    const bool given = !account.empty() && !password.empty();
    const std::string storedName = DataHolder::_userName.get();
    if (given) {
        accountField->setText(account);
        passwordField->setText(password);
    } else if (!storedName.empty()) {
        accountField->setText(storedName);
        passwordField->setText(DataHolder::_userPass);
    }
    return dialog;
}

engine::RefPtr<DialogRegister> DialogRegister::create() {
    auto dialog = engine::make<DialogRegister>();
    dialog->initializeAccount(text("dg_register_title"), DialogType::Register, kRegisterButtonX);
    dialog->addField("field_account", kRegisterAccountY, false);
    dialog->addField("field_password", kRegisterPasswordY, true);
    dialog->addField("field_re_password", kRegisterRepeatY, true);
    return dialog;
}
