/*
 * Builds one statement of map-definition text from a typed kind letter and taps on a map picture.
 * startStatement puts the head for the letter into templateText, onTouchEnded appends a position
 * for each tap off the field, and endStatement closes the text and passes it to onStatement. The
 * recording flag decides whether taps and the end button count. The picture index is separate from
 * it, so turning to another picture leaves an open statement as it is.
 */
#include "tools/MapLayer.h"

#include "core/AudioManager.h"
#include "core/ResourceManager.h"
#include "ui/GameButton.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

// Screen layout, design points.
const engine::Vec2 kCentre{640, 384};
const engine::Vec2 kMapLabelTopCentre{640, 763};
const engine::Vec2 kInputFrameCentre{640, 620};
const engine::Vec2 kMenuPosition{640, 720};
constexpr float kMapLabelSize = 40;
constexpr float kFieldFontSize = 35;
constexpr float kFieldInset = 20; // the text field is this much narrower than its frame
constexpr engine::Color3B kFieldColour{93, 207, 234};

// The map picture lies over the background; the label, the field and the buttons over the picture.
constexpr int kBackgroundDepth = 0, kMapDepth = 1, kControlDepth = 2;

constexpr const char* kPlaceholder = "Input object type";

// Statement heads by kind letter.
constexpr std::array<std::pair<const char*, const char*>, 15> kHeads = {{
    {"a", "ObjData stoneBig = genListObjs(ObjType.STONE_BIG"},
    {"b", "ObjData stoneSmall = genListObjs(ObjType.STONE_SMALL"},
    {"c", "ObjData goldBig = genListObjs(ObjType.GOLD_BIG"},
    {"d", "ObjData goldMed = genListObjs(ObjType.GOLD_MEDIUM"},
    {"e", "ObjData goldSmall = genListObjs(ObjType.GOLD_SMALL"},
    {"f", "ObjData diamond = genListObjs(ObjType.DIAMOND"},
    {"g", "ObjData skull = genListObjs(ObjType.SKULL"},
    {"h", "ObjData bone = genListObjs(ObjType.BONE"},
    {"i", "ObjData jewelry = genListObjs(ObjType.JEWELRY"},
    {"j", "ObjData tnt = genListObjs(ObjType.TNT"},
    {"k", "ObjData bagBomb = genListObjs(ObjType.BAG_BOMB"},
    {"l", "ObjData bagStrength = genListObjs(ObjType.BAG_STRENGTH"},
    {"m", "ObjData bagClover = genListObjs(ObjType.BAG_CLOVER"},
    {"n", "ObjData bagSolution = genListObjs(ObjType.BAG_SOLUTION"},
    {"o", "ObjData bagCoins = genListObjs(ObjType.BAG_COINS"},
}};

std::string mapPicturePath(int index) {
    return "drawable/maps/map-" + std::to_string(index) + ".jpg";
}

std::string mapCaption(int index) {
    return "Map : " + std::to_string(index);
}

// A position at (396.7, 104.2) gives ", pos(396, 104)". Two ints of 11 characters each make 31
// characters at most, well within the buffer.
std::string positionItem(engine::Vec2 at) {
    char text[64];
    std::snprintf(text, sizeof text, ", pos(%d, %d)", int(at.x), int(at.y)); // truncated toward zero
    return text;
}

} // namespace

engine::RefPtr<MapLayer> MapLayer::create() {
    auto layer = engine::make<MapLayer>();
    layer->initialize();
    return layer;
}

// Compares the whole text, case included, so "A" and "ab" both give the error text. A head has no
// closing bracket: the positions follow it and endStatement closes it.
std::string MapLayer::templateHead(const std::string& letter) {
    for (const auto& [kind, head] : kHeads)
        if (letter == kind) return head;
    return "ERROR: " + letter;
}

MapLayer::MapLayer() : BaseLayer("") {}

MapLayer::~MapLayer() {
    // The field is null if initialize has not run.
    if (!textField_) return;
    textField_->closeKeyboard();
    // The field holds a plain pointer to this layer as its delegate; another holder could keep the
    // field alive longer than the layer, so the pointer is taken back.
    textField_->setDelegate(nullptr);
}

void MapLayer::initialize() {
    auto background = engine::Sprite::createWithTexture(
        ResourceManager::getInstance().getTexture("drawable/textures/bg-room.jpg"));
    background->setPosition(kCentre);
    addChild(background, kBackgroundDepth);

    mapLabel_ = engine::Label::createWithTTF(mapCaption(0), ResourceManager::kFont, kMapLabelSize);
    mapLabel_->setColor(engine::Color3B::white());
    mapLabel_->setAnchorPoint({0.5f, 1});
    mapLabel_->setPosition(kMapLabelTopCentre);
    addChild(mapLabel_, kControlDepth);

    mapPicture_ = engine::Sprite::create(mapPicturePath(0));
    // The picture's lower left corner lies on the layer's origin, so a tap in layer coordinates is
    // also measured from that corner of the picture.
    mapPicture_->setAnchorPoint({0, 0});
    mapPicture_->setPosition(0, 0);
    addChild(mapPicture_, kMapDepth);

    addInputField();
    addButtons();
    setVisible(false);
}

void MapLayer::addInputField() {
    inputFrame_ =
        engine::Sprite::createWithSpriteFrame(ResourceManager::getInstance().getFrame("field-login"));
    inputFrame_->setPosition(kInputFrameCentre);
    addChild(inputFrame_, kControlDepth);

    const engine::Size frame = inputFrame_->getContentSize();
    textField_ =
        engine::TextField::create(kPlaceholder, {frame.width - kFieldInset, frame.height},
                                  engine::TextHAlignment::Center, ResourceManager::kFont, kFieldFontSize);
    textField_->setFontColor(kFieldColour);
    textField_->setPlaceholderFontColor(kFieldColour);
    textField_->setAnchorPoint({0.5f, 0.5f});
    // The field is a child of the frame, so this is in the frame's own coordinates: half its size
    // is its centre.
    textField_->setPosition(frame.width / 2, frame.height / 2);
    textField_->setDelegate(this);
    inputFrame_->addChild(textField_);
}

void MapLayer::addButtons() {
    const auto button = [](const char* frame, float x, void (MapLayer::*action)(), MapLayer* layer) {
        auto item = createGameButton(frame, [layer, action](engine::Ref*) {
            AudioManager::playSound(kButtonSound, 1.0f, false);
            (layer->*action)();
        });
        item->setPosition(x, 0);
        return item;
    };
    // The picture names do not tell the actions: find goes back, gift goes forward, leave starts a
    // statement and mail ends it. The x values count from the menu's position, so -550 lands at 90
    // and 550 at 1190.
    menu_ = engine::Menu::createWithItems({
        button("bt-find.png", -550, &MapLayer::previousMap, this),
        button("bt-gift.png", -420, &MapLayer::nextMap, this),
        button("bt-leave.png", 420, &MapLayer::startStatement, this),
        button("bt-mail.png", 550, &MapLayer::endStatement, this),
    });
    menu_->setPosition(kMenuPosition);
    addChild(menu_, kControlDepth);
}

// --- entering and leaving ---

void MapLayer::show(float) {
    if (isVisible()) return;
    stopAllActions();
    setVisible(true);
}

void MapLayer::hide(float) {
    if (!isVisible()) return;
    // The members still hold the children, so the getters stay usable, but show does not add them
    // again.
    removeAllChildren();
    setVisible(false);
}

// --- the map pictures ---

void MapLayer::previousMap() {
    // Wraps round at the ends: from 0 back to 25, and in nextMap from 25 on to 0.
    mapIndex = mapIndex - 1 < 0 ? kMapMax : mapIndex - 1;
    showMap();
}

void MapLayer::nextMap() {
    mapIndex = mapIndex + 1 > kMapMax ? 0 : mapIndex + 1;
    showMap();
}

void MapLayer::showMap() {
    mapLabel_->setString(mapCaption(mapIndex));
    mapPicture_->setTexture(mapPicturePath(mapIndex));
}

// --- statements ---

void MapLayer::startStatement() {
    templateText.clear();
    // The letter is read once, here; typing afterwards does not change the head of the running
    // statement.
    getTemplate(textField_->getText());
    recording = true;
}

void MapLayer::getTemplate(const std::string& letter) {
    templateText += templateHead(letter);
}

// An end without a start would close a statement twice; it changes nothing.
void MapLayer::endStatement() {
    if (!recording) return;
    templateText += ");";
    // Cleared before the callback, so a callback that starts a new statement leaves recording on.
    // The finished text stays in templateText until the next start.
    recording = false;
    if (onStatement) onStatement(templateText);
}

void MapLayer::onTouchEnded(const engine::Touch& touch) {
    // Brings the tap into the layer's space, the one in which the frame's bounding box is given
    // and the positions are written.
    const engine::Vec2 at = convertToNodeSpace(touch.location);
    if (inputFrame_->getBoundingBox().containsPoint(at)) {
        textField_->openKeyboard();
        return;
    }
    textField_->closeKeyboard();
    if (recording) templateText += positionItem(at);
}

bool MapLayer::onTextFieldInsertText(engine::TextField* field, const char*, std::size_t) {
    // Tests the text before the insertion and ignores the length of the new piece: a field of 10
    // bytes still accepts one, a field of 11 refuses. Bytes count, not characters, so a letter
    // outside ASCII weighs more than one in UTF-8.
    return field->getText().size() > kFieldFullBytes; // true refuses the insertion
}
