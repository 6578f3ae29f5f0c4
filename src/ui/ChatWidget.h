#pragma once
// ChatWidget: the room chat overlay. For now a stand-in that only opens, closes and forgets.

#include "ui/StandInWidget.h"

class ChatWidget : public StandInWidget {
public:
    static engine::RefPtr<ChatWidget> create() { return engine::make<ChatWidget>(); }
    // Empties the chat history.
    void clear() {}

protected:
    ~ChatWidget() override = default;
};
