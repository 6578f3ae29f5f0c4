#pragma once
// DialogHelp: how to play, type 16 — four pages (throwing the hook; weights and values; TNT, bombs
// and bags; the online round), each a title, a picture laid out from the game's own sprites and a
// short text. The pages turn with the two arrow buttons, the left and right arrow keys, a swipe
// across the panel, or a tap on its left or right half. Trace: "help-page" {page} at each turn
// (pages count from 1).
//
// Main thread only: buttons, keys and touches arrive in the input step. The dialog keeps its children.

#include "ui/Dialog.h"

// The how-to-play pages.
class DialogHelp : public Dialog {
public:
    static constexpr int kPageCount = 4;
    static constexpr float kSwipeDistance = 60; // design points across before a touch is a swipe

    static engine::RefPtr<DialogHelp> create();

    void ok(const DialogAction& action) { okAction = action; }

    // Pages count from 0 here. Turning past either end does nothing.
    int getPage() const { return page; }
    void showPage(int index);
    void nextPage() { showPage(page + 1); }
    void previousPage() { showPage(page - 1); }

    void onTouchEnded(const engine::Touch& touch) override;
    bool takeKey(engine::KeyCode key) override;

protected:
    ~DialogHelp() override = default;

private:
    void buildPage();
    void addPicture(const char* frame, engine::Vec2 position, float scale = 1.0f);
    void addMiner(engine::Vec2 position, bool wolf);

    DialogAction okAction;
    DialogAction previousAction;
    DialogAction nextAction;
    int page = -1;
    engine::Node* pageContent = nullptr; // child: what the page shows, made again at each turn
    engine::Label* pageNumber = nullptr; // child
    engine::MenuItemImage* previousButton = nullptr; // child of the menu
    engine::MenuItemImage* nextButton = nullptr;     // child of the menu
};
