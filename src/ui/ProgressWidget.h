#pragma once
// ProgressWidget: the busy indicator. While it shows, all input of the engine is switched off, so no
// touch or key reaches any screen. For now without its spinner.

#include "engine/platform/Director.h"
#include "engine/platform/Trace.h"
#include "ui/StandInWidget.h"

class ProgressWidget : public StandInWidget {
public:
    static engine::RefPtr<ProgressWidget> create() { return engine::make<ProgressWidget>(); }

    void show(float) override {
        if (isVisible()) return;
        StandInWidget::show(0);
        engine::Director::getInstance().setInputEnabled(false);
        engine::Trace::emit("busy", {{"on", true}});
    }
    void hide(float) override {
        if (!isVisible()) return;
        StandInWidget::hide(0);
        engine::Director::getInstance().setInputEnabled(true);
        engine::Trace::emit("busy", {{"on", false}});
    }

protected:
    ~ProgressWidget() override = default;
};
