#pragma once
// MapLayer: the map template editor — a developer places objects on one of the 26 map pictures by
// tapping, and the taps become one statement of map-definition text for one object kind:
//   ObjData goldBig = genListObjs(ObjType.GOLD_BIG, pos(396, 104), pos(815, 109));
// The kind letter is typed in the text field; the buttons go to the previous and next map picture,
// start a statement and end it.
//
// A developer screen: not registered in the main scene, no layer name, no music. Its host (ToolScene)
// forwards taps on the map (the buttons take their own) and decides where finished statements go.
//
// Statement states:
//   state      event                 next       templateText
//   idle       start                 recording  emptied, then the head for the typed letter
//   idle       tap, end              idle       unchanged
//   recording  tap off the field     recording  + ", pos(x, y)", coordinates truncated
//   recording  start                 recording  the statement so far discarded, a new head
//   recording  end                   idle       + ");", handed to onStatement
// A tap on the field opens the keyboard; any other tap closes it.
//
// Main thread only: taps, buttons and text-field calls all run in the input step of a frame.

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/TextField.h"
#include "scene/BaseLayer.h"

#include <cstddef>
#include <functional>
#include <string>

// The map template editor screen.
class MapLayer : public BaseLayer, public engine::TextFieldDelegate {
public:
    static constexpr int kMapMax = 25;                 // the last map picture's index
    static constexpr std::size_t kFieldFullBytes = 10; // a longer field text takes no more typing

    static engine::RefPtr<MapLayer> create();
    // The statement head for a kind letter, "ERROR: <text>" for anything else.
    static std::string templateHead(const std::string& letter);

    MapLayer();

    void show(float) override;
    // Takes every child off the layer and hides it: the screen is empty afterwards.
    void hide(float) override;
    void onTouchEnded(const engine::Touch& touch) override;
    bool onTextFieldInsertText(engine::TextField* field, const char* text, std::size_t length) override;

    // The button actions.
    void previousMap();
    void nextMap();
    void startStatement();
    void endStatement();
    // Appends the statement head for `letter` to templateText.
    void getTemplate(const std::string& letter);

    // Run with each finished statement (main thread).
    std::function<void(const std::string&)> onStatement;

    const std::string& getTemplateText() const { return templateText; }
    int getMapIndex() const { return mapIndex; }
    bool isRecording() const { return recording; }
    engine::TextField& getTextField() const { return *textField_; }
    engine::Sprite& getInputFrame() const { return *inputFrame_; }
    engine::Label& getMapLabel() const { return *mapLabel_; }
    engine::Sprite& getMapPicture() const { return *mapPicture_; }
    engine::Menu& getMenu() const { return *menu_; }

protected:
    ~MapLayer() override;

private:
    void initialize();
    void addInputField();
    void addButtons();
    void showMap();

    std::string templateText;
    int mapIndex = 0;
    bool recording = false;

    // Children of the layer, held here too (hide takes them off the layer).
    engine::RefPtr<engine::Label> mapLabel_;
    engine::RefPtr<engine::Sprite> mapPicture_;
    engine::RefPtr<engine::Sprite> inputFrame_;
    engine::RefPtr<engine::TextField> textField_;
    engine::RefPtr<engine::Menu> menu_;
};
