#pragma once
// BaseLayer: the base of the six screens. A screen knows its name; its show() makes it the current
// screen of the main scene (through makeCurrent, which tells the listener the main scene set when it
// registered the screen), and enable()/disable() switch its own buttons.
// Main thread only.

#include "scene/BaseWidget.h"
#include "scene/ScreenName.h"

#include <functional>
#include <string>

// One screen of the game, registered in the main scene under its name.
class BaseLayer : public BaseWidget {
public:
    explicit BaseLayer(ScreenName screen) : BaseLayer(screenName(screen)) {}
    // A layer outside the main scene's six screens (the developer tools' layers) has a name of its own.
    explicit BaseLayer(std::string name) : _layerName(std::move(name)) {}

    virtual void enable() {}
    virtual void disable() {}
    const std::string& getLayerName() const { return _layerName; }
    // Who hears that this screen became the current one (the main scene, as it registers the screen).
    void setCurrentListener(std::function<void(const std::string& name)> listener) {
        currentListener_ = std::move(listener);
    }

protected:
    ~BaseLayer() override = default;
    // Records this screen as the current one; a screen not registered has no one to tell.
    void makeCurrent() {
        if (currentListener_) currentListener_(_layerName);
    }

private:
    std::string _layerName;
    std::function<void(const std::string&)> currentListener_;
};
