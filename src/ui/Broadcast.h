#pragma once
// Broadcast: the scrolling banner of server announcements. For now a stand-in that keeps its text.

#include "ui/StandInWidget.h"

#include <string>

class Broadcast : public StandInWidget {
public:
    static engine::RefPtr<Broadcast> create(const std::string& text, int repeats) {
        auto banner = engine::make<Broadcast>();
        banner->text_ = text;
        banner->repeats_ = repeats;
        return banner;
    }
    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }
    int getRepeats() const { return repeats_; }

protected:
    ~Broadcast() override = default;

private:
    std::string text_;
    int repeats_ = 0;
};
