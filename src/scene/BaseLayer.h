#pragma once
// BaseLayer: the base of the six screens. A screen knows its name; its show() makes it the current
// screen of the main scene (through makeCurrent), and enable()/disable() switch its own buttons.
// Main thread only.

#include "scene/BaseWidget.h"

#include <string>

// One screen of the game, registered in the main scene under its name.
class BaseLayer : public BaseWidget {
public:
    explicit BaseLayer(std::string name) : _layerName(std::move(name)) {}

    virtual void enable() {}
    virtual void disable() {}
    const std::string& getLayerName() const { return _layerName; }

protected:
    ~BaseLayer() override = default;
    // Records this screen as the current one (and traces the change).
    void makeCurrent();

private:
    std::string _layerName;
};
