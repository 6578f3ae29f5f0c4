#pragma once
// DialogWidget: the dialog manager overlay. For now a stand-in that only opens and closes.

#include "ui/StandInWidget.h"

#include <string>

class DialogWidget : public StandInWidget {
public:
    static engine::RefPtr<DialogWidget> create() { return engine::make<DialogWidget>(); }

    // Opens dialog number `type` (the account fields prefill the login dialog).
    void show(int type, const std::string& userName, const std::string& password) {
        (void)userName, (void)password;
        type_ = type;
        StandInWidget::show(0);
    }
    using StandInWidget::show;
    int getType() const { return type_; }

protected:
    ~DialogWidget() override = default;

private:
    int type_ = -1;
};
