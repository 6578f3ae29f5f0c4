// Touch, key and text routing through real frames: front-most first, claiming and swallowing, what is
// skipped, how a touch is cancelled, and changes to the tree made from inside callbacks.

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/TextInputTarget.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace engine;
using Log = std::vector<std::string>;

// What a probe's listener does with the begin of a touch.
enum class Claim { No, Yes, YesAndSwallow };

// A node of 100 x 100 points with a touch listener that logs every call as "<label> <phase>".
struct Probe {
    // A second owner beside the tree, so a node or listener outlives its removal for as long as
    // the probe is held. Tests about lifetime empty the probe with `= {}` to give that hold up.
    RefPtr<Node> node;
    RefPtr<TouchListener> listener;
};

// Coordinates are cut to whole points, so a touch moved from 10,10 to 30,30 reads "30,30 from
// 10,10 start 10,10" and can be compared as one string.
std::string describe(const Touch& touch) {
    const auto point = [](Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); };
    return point(touch.location) + " from " + point(touch.previousLocation) + " start " +
           point(touch.startLocation);
}

// The probes' callbacks write to the one log, so its order is the order in which listeners were
// called across the whole tree.
class InputDispatchTest : public testsupport::HeadlessFixture {
protected:
    // The label is copied into each callback because the argument is gone by the time a touch
    // arrives, while `this` is captured for the log and so must outlive the dispatch. With the
    // default claim the listener takes the touch but lets those behind it see the begin too.
    Probe addProbe(Node& parent, const std::string& label, int z = 0, Claim claim = Claim::Yes) {
        auto node = Node::create();
        node->setContentSize({100, 100});
        parent.addChild(node, z);
        auto listener = TouchListener::create();
        listener->setSwallowTouches(claim == Claim::YesAndSwallow);
        // Both Yes and YesAndSwallow return true here. What separates them is the swallow flag set
        // above, so claiming and swallowing can be tested independently.
        listener->onTouchBegan = [this, label, claim](const Touch&) {
            log.push_back(label + " began");
            return claim != Claim::No;
        };
        listener->onTouchMoved = [this, label](const Touch&) { log.push_back(label + " moved"); };
        listener->onTouchEnded = [this, label](const Touch&) { log.push_back(label + " ended"); };
        listener->onTouchCancelled = [this, label](const Touch&) { log.push_back(label + " cancelled"); };
        node->addEventListener(listener);
        return {node, listener};
    }

    // Three different points make the sequence a real move, and the frame run at the end comes
    // before the test reads the log.
    void touchAndRelease() {
        touchDown(50, 50);
        touchMove(60, 60);
        touchUp(70, 70);
        step();
    }

    Log log;
};

// The expected order is the drawing order read backwards. Children with a negative z are drawn
// before their parent and the others after it, so "inner above" precedes "container" and "inner
// below" follows it, all before the walk goes on to b.
TEST_F(InputDispatchTest, TouchBeginVisitsListenersInReverseDrawingOrder) {
    addProbe(scene(), "back", -1, Claim::No);
    addProbe(scene(), "a", 0, Claim::No);
    addProbe(scene(), "b", 0, Claim::No); // same z, added later: drawn above a
    Probe container = addProbe(scene(), "container", 1, Claim::No);
    addProbe(*container.node, "inner below", -1, Claim::No);
    addProbe(*container.node, "inner above", 0, Claim::No);
    addProbe(scene(), "top", 2, Claim::No);
    // The scene's own listener takes part like any other node's: it comes after the children at z
    // 0 and above, but before "back" at -1.
    auto sceneListener = TouchListener::create();
    sceneListener->onTouchBegan = [this](const Touch&) {
        log.push_back("scene began");
        return false;
    };
    scene().addEventListener(sceneListener);

    touchAndRelease();
    EXPECT_EQ(log, (Log{"top began", "inner above began", "container began", "inner below began", "b began",
                        "a began", "scene began", "back began"}))
        << "nobody claimed, so nobody hears the move or the end";
}

// All four share z 0, so the last one added is in front and the begin travels front, decliner,
// swallower. "behind" would claim, yet it never hears the begin because the swallower ends the
// walk.
TEST_F(InputDispatchTest, ClaimersGetTheRestOfTheTouchAndASwallowingClaimerStopsTheBegin) {
    addProbe(scene(), "behind", 0, Claim::Yes);
    addProbe(scene(), "swallower", 0, Claim::YesAndSwallow);
    Probe decliner = addProbe(scene(), "decliner", 0, Claim::No);
    decliner.listener->setSwallowTouches(true); // swallowing only counts for a listener that claims
    addProbe(scene(), "front", 0, Claim::Yes);

    touchAndRelease();
    EXPECT_EQ(log, (Log{"front began", "decliner began", "swallower began", "front moved", "swallower moved",
                        "front ended", "swallower ended"}));
}

// The panel maps its point (x, y) to (100 + 2x, 100 + 2y) on the screen. In panel points the left
// button spans 0 to 50 and the right one 60 to 110, which leaves a gap 10 wide.
TEST_F(InputDispatchTest, ButtonsClaimOnlyTouchesInsideThemInTheirOwnSpace) {
    // Two buttons under a parent scaled by 2: each claims only touches that land on its content box.
    auto panel = Node::create();
    panel->setScale(2);
    panel->setPosition(100, 100);
    scene().addChild(panel);
    std::vector<std::string> pressed;
    for (const auto& [name, x] : {std::pair{"left", 0.0f}, std::pair{"right", 60.0f}}) {
        auto button = Node::create();
        button->setContentSize({50, 50});
        button->setPosition(x, 0);
        panel->addChild(button);
        auto listener = TouchListener::create();
        // A raw pointer avoids a cycle in which the node keeps its listener and the listener's
        // callback keeps the node.
        Node* raw = button.get();
        listener->onTouchBegan = [raw](const Touch& touch) {
            // Conversion undoes the panel's scale and offset and the button's own position. The
            // tap at (260, 150) is (80, 25) in the panel and (20, 25) in the right button, inside
            // its 50 x 50 box; in the left button it stays (80, 25) and is declined.
            const Vec2 local = raw->convertToNodeSpace(touch.location);
            return Rect(Vec2(), raw->getContentSize()).containsPoint(local);
        };
        // The name is copied into a string owned by the callback, since the loop's binding ends
        // with each pass. Nothing here checks the position, so a release outside the button counts
        // as well.
        listener->onTouchEnded = [&pressed, name = std::string(name)](const Touch&) {
            pressed.push_back(name);
        };
        listener->setSwallowTouches(true);
        button->addEventListener(listener);
    }
    tap(100 + 2 * 80, 100 + 2 * 25); // inside right: (80, 25) in the panel
    step();
    EXPECT_EQ(pressed, (std::vector<std::string>{"right"}));

    // Begun on the left button and released far away: the claimer still hears the end.
    touchDown(100 + 2 * 10, 100 + 2 * 10);
    touchUp(1200, 700);
    step();
    EXPECT_EQ(pressed, (std::vector<std::string>{"right", "left"}));

    // At 55 the point is 5 past the left button's edge and 5 short of the right one's, so both
    // decline and the count stays at two.
    tap(100 + 2 * 55, 100 + 2 * 25); // the gap between them
    step();
    EXPECT_EQ(pressed.size(), 2u);
}

// The hidden parent and the disabled listener sit in front of "visible". Each would show up first
// in the log if called, and the disabled one would also swallow the begin and leave "visible"
// silent. The child is visible itself and is skipped only on account of its parent.
TEST_F(InputDispatchTest, InvisibleSubtreesAndDisabledListenersGetNothing) {
    Probe hiddenParent = addProbe(scene(), "hidden parent", 3);
    addProbe(*hiddenParent.node, "child of hidden", 0);
    hiddenParent.node->setVisible(false);
    Probe disabled = addProbe(scene(), "disabled", 2, Claim::YesAndSwallow);
    disabled.listener->setEnabled(false);
    addProbe(scene(), "visible", 1);

    touchAndRelease();
    EXPECT_EQ(log, (Log{"visible began", "visible moved", "visible ended"}));
}

TEST_F(InputDispatchTest, OnlyOneTouchAtATimeAndItsLocationsAreTracked) {
    Touch moved, ended;
    Probe probe = addProbe(scene(), "p");
    // Replacing these two callbacks stops them from logging, so the log counts begins only, while
    // the copied touches keep the locations for inspection after the frame.
    probe.listener->onTouchMoved = [&](const Touch& t) { moved = t; };
    probe.listener->onTouchEnded = [&](const Touch& t) { ended = t; };

    touchUp(5, 5);   // no touch in progress: ignored
    touchMove(5, 5); // likewise
    touchDown(10, 10);
    touchDown(20, 20); // a second finger while the first is down: ignored
    touchMove(30, 30);
    touchUp(40, 40);
    step();
    EXPECT_EQ(log, (Log{"p began"}));
    EXPECT_EQ(describe(moved), "30,30 from 10,10 start 10,10");
    EXPECT_EQ(describe(ended), "40,40 from 30,30 start 10,10");

    // The ignored second finger must leave nothing behind that blocks a new touch. Its begin is
    // the second entry in the log.
    tap(1, 1); // the next touch begins normally
    step();
    EXPECT_EQ(log, (Log{"p began", "p began"}));
}

TEST_F(InputDispatchTest, CancellingATouchTellsItsClaimersAndDropsTheRest) {
    addProbe(scene(), "p");
    touchDown(50, 50);
    // This frame lets the probe claim the touch before it is cancelled; a touch without claimers
    // would have nobody to tell.
    step();
    director().getEventDispatcher().cancelTouch();
    touchUp(50, 50);
    step();
    EXPECT_EQ(log, (Log{"p began", "p cancelled"}));

    // Switching input off does the same.
    log.clear();
    touchDown(50, 50);
    step();
    // Input is on again before the release, so the missing "p ended" shows that the touch itself
    // was dropped and not merely that input was off at the time.
    director().setInputEnabled(false);
    director().setInputEnabled(true);
    touchUp(50, 50);
    step();
    EXPECT_EQ(log, (Log{"p began", "p cancelled"}));
}

// One way for a claimer to become unreachable between the begin and the next move.
struct ClaimerChange {
    const char* what;
    std::function<void(Probe&)> change;
    Log expected; // after "p began"
};

// A claimer that is detached, hidden or disabled is told with a cancel, so it can undo its pressed
// state. One whose listener was removed outright hears nothing more, which is why its expected
// list is empty.
TEST_F(InputDispatchTest, AClaimerThatIsNoLongerReachableIsCancelledNotCalled) {
    const std::vector<ClaimerChange> cases = {
        {"node removed from the tree", [](Probe& p) { p.node->removeFromParent(); }, {"p cancelled"}},
        {"parent hidden", [](Probe& p) { p.node->getParent()->setVisible(false); }, {"p cancelled"}},
        {"listener disabled", [](Probe& p) { p.listener->setEnabled(false); }, {"p cancelled"}},
        {"listener removed", [](Probe& p) { p.node->removeEventListener(p.listener.get()); }, {}},
    };
    for (const ClaimerChange& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh holder for each case gives "parent hidden" something to hide other than the
        // scene, and keeps one case's change from reaching the next.
        auto holder = Node::create();
        scene().addChild(holder);
        Probe probe = addProbe(*holder, "p");
        touchDown(50, 50);
        step();
        c.change(probe);
        // This has to follow the change, which needs the node and listener. After it, a removed
        // node has no owner left in the test or the tree, and its cancel must still arrive.
        probe = {}; // the test lets go: only the dispatcher may still hold the claimer
        touchMove(60, 60);
        touchUp(60, 60);
        step();
        Log expected{"p began"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(log, expected);
        log.clear();
        holder->removeFromParent();
    }
}

TEST_F(InputDispatchTest, CallbacksMayRemoveNodesAndListenersTheirOwnIncluded) {
    Probe behind = addProbe(scene(), "behind", 0);
    Probe self = addProbe(scene(), "self", 1);
    Probe front = addProbe(scene(), "front", 2);
    // Raw pointers are captured because a counted reference inside a callback would keep the nodes
    // alive and defeat the test.
    Node* behindNode = behind.node.get();
    front.listener->onTouchBegan = [this, behindNode](const Touch&) {
        log.push_back("front began");
        behindNode->removeFromParent(); // its last owner: the node goes while the dispatch is under way
        return true;
    };
    Node* selfNode = self.node.get();
    EventListener* selfListener = self.listener.get();
    // The listener removes itself and then claims. The claim leads to nothing: no "self moved" or
    // "self ended" follows. The log entry is written before the removal, so no capture is read
    // once the listener may be gone.
    self.listener->onTouchBegan = [this, selfNode, selfListener](const Touch&) {
        log.push_back("self began");
        selfNode->removeEventListener(selfListener);
        return true;
    };
    Node* frontNode = front.node.get();
    // Here the whole node leaves the tree while its own callback runs, again as the last thing the
    // callback does.
    front.listener->onTouchEnded = [this, frontNode](const Touch&) {
        log.push_back("front ended");
        frontNode->removeFromParent();
    };
    // From here the tree is the only owner the test leaves in place, so each removal inside a
    // callback really can be the last release.
    behind = {};
    self = {};
    front = {};

    touchAndRelease();
    EXPECT_EQ(log, (Log{"front began", "self began", "front moved", "front ended"}));
    EXPECT_TRUE(scene().getChildren().size() == 1u) << "only the node without listeners remains";
}

// Although the front listener returns true, the touch was cancelled before that answer came back.
// It therefore hears no cancel, move or end, and the begin does not go on to "behind".
TEST_F(InputDispatchTest, ACallbackCancellingTheTouchStopsTheBeginThere) {
    addProbe(scene(), "behind", 0);
    Probe front = addProbe(scene(), "front", 1);
    front.listener->onTouchBegan = [this](const Touch&) {
        log.push_back("front began");
        director().setInputEnabled(false); // e.g. a busy indicator appearing
        return true;
    };
    touchAndRelease();
    director().setInputEnabled(true);
    EXPECT_EQ(log, (Log{"front began"}));
}

// Key callbacks return nothing, so a key can be neither claimed nor swallowed: both reachable
// layers get the press, and then both get the release.
TEST_F(InputDispatchTest, KeysGoToEveryReachableKeyListenerFrontMostFirst) {
    const auto addKeyNode = [this](Node& parent, const std::string& label, int z) {
        auto node = Node::create();
        parent.addChild(node, z);
        auto listener = KeyListener::create();
        listener->onKeyPressed = [this, label](KeyCode code) {
            log.push_back(label + " pressed " + std::to_string(int(code)));
        };
        listener->onKeyReleased = [this, label](KeyCode code) {
            log.push_back(label + " released " + std::to_string(int(code)));
        };
        node->addEventListener(listener);
        return std::pair{node, listener};
    };
    addKeyNode(scene(), "back layer", 0);
    addKeyNode(scene(), "front layer", 1);
    // The hidden and disabled nodes have the highest z values, so a wrong call to either would
    // come ahead of the front layer's entries.
    addKeyNode(scene(), "hidden", 2).first->setVisible(false);
    addKeyNode(scene(), "disabled", 3).second->setEnabled(false);

    back();
    step();
    EXPECT_EQ(log, (Log{"front layer pressed 6", "back layer pressed 6", "front layer released 6",
                        "back layer released 6"}));
}

// A text field stand-in: records what the dispatcher hands it.
class FakeField : public TextInputTarget {
public:
    ~FakeField() override = default;
    void insertText(std::string_view utf8) override { text += utf8; }
    // Editing keys append a marker instead of editing, so a single string shows the order in which
    // text and keys arrived.
    void deleteBackward() override { text += "<del>"; }
    void returnPressed() override { text += "<ret>"; }
    std::string text;
};

// Text sent without focus is dropped and not saved up: it does not appear in the field that takes
// focus afterwards. Focus has one holder at a time, so focusing the second field takes it from the
// first.
TEST_F(InputDispatchTest, TextAndEditingKeysGoToTheFocusedTarget) {
    FakeField field;
    FakeField other;
    text("ignored: nothing has focus");
    step();
    field.focus();
    text("héllo");
    key(KeyCode::Backspace);
    key(KeyCode::Enter);
    step();
    EXPECT_EQ(field.text, "héllo<del><ret>");

    other.focus();
    text("x");
    step();
    EXPECT_EQ(field.text, "héllo<del><ret>");
    EXPECT_EQ(other.text, "x");
    EXPECT_FALSE(field.hasFocus());

    {
        FakeField shortLived;
        shortLived.focus();
    }
    // Focus becomes empty and does not fall back to the earlier holder, so "y" reaches nobody and
    // `other` still holds just "x".
    EXPECT_EQ(TextInputTarget::getFocused(), nullptr) << "a destroyed target gives up focus";
    text("y");
    step();
    EXPECT_EQ(other.text, "x");
}

} // namespace
