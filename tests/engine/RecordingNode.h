#pragma once
// RecordingNode: a node that writes "enter NAME", "exit NAME", "update NAME" and "draw NAME" into a
// shared log, so tests can check the order in which the engine calls nodes.

#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Log = std::vector<std::string>;

// A node that logs its lifecycle, update and draw calls.
class RecordingNode : public engine::Node {
public:
    static engine::RefPtr<RecordingNode> create(std::string label, Log& log) {
        return engine::make<RecordingNode>(std::move(label), log);
    }
    RecordingNode(std::string label, Log& log) : label_(std::move(label)), log_(log) {}

    // Runs at the end of update (after logging), e.g. to change the tree during a pass.
    std::function<void()> onUpdate;

    void onEnter() override {
        log_.push_back("enter " + label_);
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_.push_back("exit " + label_);
    }
    void update(float) override {
        log_.push_back("update " + label_);
        if (onUpdate) onUpdate();
    }
    void draw(engine::Renderer&, const engine::AffineTransform&) override {
        log_.push_back("draw " + label_);
    }

private:
    std::string label_;
    Log& log_;
};

} // namespace testsupport
