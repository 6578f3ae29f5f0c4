#pragma once
// ChatWidget: the room chat panel over the room and shop screens — the message list as speech
// bubbles (own, competitor, system), the input field and the send, clear and close buttons.
//
// A message the player sends is not listed at once: the server relays it to both players and it comes
// back through roomChat like the competitor's. The list keeps collecting while the panel is closed.
//
// The list is kept upside down: bubble n (from 0, in arrival order) stands n slots up in `container`,
// which is turned by 180 degrees, so the newest bubble is drawn lowest and older ones stand above it.
// Each bubble's text is turned back to read upright; the turn also swaps the sides, so own bubbles,
// placed at the container's right edge, show at the left of the panel. Every slot is as tall as its
// own bubble (a wrapped message takes a taller slot), so no bubble lies over another.
//
// Typing: opening the panel gives the field the keyboard (on the desktop, the window's keyboard types
// straight into it); the return key sends and keeps the field ready for the next message.
//
// Threads: roomChat and the three push methods may be called on the socket's receive thread; they
// copy the text into work posted to the main thread and return. Everything else is main thread only.

#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"
#include "scene/SceneOverlays.h"

#include <functional>
#include <string>

// The chat overlay.
class ChatWidget : public ChatOverlay, public engine::EditBoxDelegate {
public:
    enum class Bubble { Own, Competitor, System };

    static constexpr float kListWidth = 1022;  // design points: the container's width
    static constexpr float kWrapWidth = 900;   // a text wider than this is wrapped to it
    static constexpr float kSlotGap = 20;      // design points between one bubble and the next
    static constexpr float kNewestMargin = 12; // design points under the newest bubble
    static constexpr int kMaxCharacters = 60;  // the field's limit, in characters

    // `screenFreed` runs when the panel closes: the main scene enables its current screen again.
    static engine::RefPtr<ChatWidget> create(std::function<void()> screenFreed);
    explicit ChatWidget(std::function<void()> screenFreed) : screenFreed_(std::move(screenFreed)) {}

    // A message relayed by the server from `seat`: an own bubble for the player's seat, a competitor
    // bubble for the other one; a seat that is neither 0 nor 1 is dropped. Any thread.
    void roomChat(int seat, const std::string& text);
    void pushMeMsg(const std::string& text);
    void pushCompMsg(const std::string& text);
    void pushSysMsg(const std::string& text);

    // Opens the panel (the main scene disables the current screen first). Nothing when open.
    void show(float) override;
    // Closes the panel and enables the current screen again; the list stays. Nothing when closed.
    void hide(float) override;
    // Empties the list.
    void clear() override;
    // A touch that ends on the field opens the keyboard, any other closes it.
    void onTouchEnded(const engine::Touch& touch) override;

    // Sends the field's text as a chat request and empties the field; nothing for an empty field.
    void sendMessage();

    void editBoxReturn(engine::EditBox*) override;

    int getCount() const { return count; }
    engine::ScrollView& getScrollView() const { return *scrollView; }
    engine::Node& getContainer() const { return *container; }
    engine::EditBox& getInputField() const { return *inputField; }
    engine::Menu& getMenu() const { return *menu; }
    engine::MenuItemImage& getSendButton() const { return *sendButton; }
    engine::MenuItemImage& getCloseButton() const { return *closeButton; }
    engine::MenuItemImage& getClearButton() const { return *clearButton; }

protected:
    ~ChatWidget() override = default;

private:
    void initialize();
    void addButtons();
    void post(Bubble kind, const std::string& text);
    // Main thread: adds one bubble in the next slot and scrolls it into view.
    void pushBubble(Bubble kind, const std::string& text);
    void onClose();
    void onClear();

    // Children: the widget keeps them; these references only name them.
    engine::RefPtr<engine::ScrollView> scrollView;
    engine::RefPtr<engine::Node> container; // turned by 180 degrees about its centre
    engine::RefPtr<engine::Menu> menu;
    engine::RefPtr<engine::EditBox> inputField;
    engine::RefPtr<engine::MenuItemImage> sendButton;
    engine::RefPtr<engine::MenuItemImage> closeButton;
    engine::RefPtr<engine::MenuItemImage> clearButton;

    std::function<void()> screenFreed_;
    int count = 0;        // bubbles in the list
    float nextSlotY = 0;  // design points in the container: where the next bubble's slot starts
};
