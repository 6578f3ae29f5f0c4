/*
 * Passes the layer's name to the main scene, if one exists.
 */
#include "scene/BaseLayer.h"

#include "scene/MainScene.h"

void BaseLayer::makeCurrent() {
    if (auto* main = MainScene::getInstance()) main->setCurLayerName(_layerName);
}
