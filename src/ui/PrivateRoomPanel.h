#pragma once
// PrivateRoomPanel: the room screen's controls for playing a friend, shown only when the game server
// announced private rooms. A button asks the server for a private room (the code it answers with is
// shown beside it, for the player to pass on); a field takes a friend's code, sent with the join
// button or the return key. Each request shows the busy indicator first; the next server message
// hides it, and a refused code comes back as a toast (the server-event dispatch).
//
// Main thread only: the room screen owns the panel and forwards the server's code to it from its own
// posted work.

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

#include <string>

// The private-room button, code and join field of the room screen.
class PrivateRoomPanel : public engine::Node, public engine::EditBoxDelegate {
public:
    static constexpr int kCodeLength = 6; // characters the field takes

    static engine::RefPtr<PrivateRoomPanel> create();
    ~PrivateRoomPanel() override;

    // The code of the private room the player sits in; "" when the room is not private (or its code
    // has lapsed).
    void showCode(const std::string& code);
    void setEnabled(bool enabled);

    engine::Label& getCodeLabel() const { return *codeLabel; }
    engine::EditBox& getCodeField() const { return *codeField; }
    engine::MenuItemImage& getCreateButton() const { return *createButton; }
    engine::MenuItemImage& getJoinButton() const { return *joinButton; }

private:
    void initialize();
    void addField();
    void onCreate();
    void onJoin();
    void editBoxReturn(engine::EditBox*) override;

    engine::RefPtr<engine::Menu> menu;
    engine::RefPtr<engine::MenuItemImage> createButton;
    engine::RefPtr<engine::MenuItemImage> joinButton;
    engine::RefPtr<engine::Label> codeLabel;
    engine::RefPtr<engine::EditBox> codeField;
};
