// Per-frame updates: their order, and changes to the list during a pass.

#include "engine/director/Scheduler.h"

#include "engine/director/Director.h"
#include "tests/engine/RecordingNode.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::RefPtr;
using testsupport::Log;
using testsupport::RecordingNode;

// Nodes write into one shared log, in which adding them to the running scene already leaves
// "enter" lines. Tests clear it before stepping when they want the updates alone.
class SchedulerTest : public testsupport::HeadlessFixture {
protected:
    RefPtr<RecordingNode> addUpdating(const std::string& label) {
        auto node = RecordingNode::create(label, log_);
        scene().addChild(node);
        node->scheduleUpdate();
        return node;
    }

    Log log_;
};

TEST_F(SchedulerTest, UpdatesRunInSchedulingOrderNotTreeOrder) {
    auto b = RecordingNode::create("b", log_);
    auto a = RecordingNode::create("a", log_);
    // The z orders put b before a in the tree while a is scheduled first, so the two possible
    // orders give different logs.
    scene().addChild(a, 5);
    scene().addChild(b, -5);
    a->scheduleUpdate();
    b->scheduleUpdate();
    log_.clear();
    step();
    EXPECT_EQ(log_, (Log{"update a", "update b"}));
}

TEST_F(SchedulerTest, NodeScheduledDuringThePassStartsNextFrame) {
    auto late = RecordingNode::create("late", log_);
    scene().addChild(late);
    auto first = addUpdating("first");
    // Runs on both frames, so `late` is scheduled again when it already is; it is still called
    // just once in the second frame.
    first->onUpdate = [late] { late->scheduleUpdate(); };
    log_.clear();
    step();
    EXPECT_EQ(log_, (Log{"update first"}));
    step();
    EXPECT_EQ(log_, (Log{"update first", "update first", "update late"}));
}

TEST_F(SchedulerTest, NodeUnscheduledOrRemovedEarlierInThePassIsNotCalled) {
    auto first = addUpdating("first");
    auto unscheduled = addUpdating("unscheduled");
    auto removed = addUpdating("removed");
    auto last = addUpdating("last");
    // Both nodes come later in the same pass, so the scheduler has to notice the change while it
    // is walking its list.
    first->onUpdate = [unscheduled, removed] {
        unscheduled->unscheduleUpdate();
        removed->removeFromParent();
    };
    log_.clear();
    // The second frame repeats the callback on nodes already unscheduled and removed, which adds
    // no further log line.
    step(2);
    EXPECT_EQ(log_, (Log{"update first", "exit removed", "update last", "update first", "update last"}));
}

TEST_F(SchedulerTest, AnUpdateMayRemoveAndReleaseItsOwnNode) {
    auto doomed = addUpdating("doomed");
    addUpdating("after");
    RecordingNode* raw = doomed.get();
    // Captures a raw pointer because a RefPtr held by the node's own callback would keep the node
    // alive for good.
    raw->onUpdate = [raw] { raw->removeFromParent(); };
    doomed.reset(); // the scene holds the only reference now
    log_.clear();
    step(2);
    EXPECT_EQ(log_, (Log{"update doomed", "exit doomed", "update after", "update after"}));
}

TEST_F(SchedulerTest, SchedulingBeforeEnteringWaitsForTheTree) {
    auto node = RecordingNode::create("node", log_);
    node->scheduleUpdate();
    EXPECT_TRUE(node->isUpdateScheduled());
    EXPECT_FALSE(director().getScheduler().isScheduled(node.get()));
    // The request is remembered by the node alone until it enters the tree, so this frame calls
    // nothing.
    step();
    EXPECT_TRUE(log_.empty());
    scene().addChild(node);
    step();
    EXPECT_EQ(log_, (Log{"enter node", "update node"}));
}

} // namespace
