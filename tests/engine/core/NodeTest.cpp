// Scene graph: ownership, ordering, cascading, life-cycle hooks, transforms, drawing order.
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/NullRenderer.h"

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

// A node that records its life-cycle hooks and draws into a shared log.
class Probe : public Node {
public:
    // The log is kept as a plain pointer, so it must outlive the probe: the exit hooks still write
    // to it when the scene is torn down.
    static Probe* create(const std::string& name, Log* log) {
        Probe* p = createAutoreleased<Probe>();
        p->setName(name);
        p->_log = log;
        return p;
    }
    // Each hook logs first and calls the base class second. The base call passes the event on to
    // the children, so a parent's entry comes before those of its children.
    void onEnter() override {
        _log->push_back(getName() + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(getName() + ".enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(getName() + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(getName() + ".exit");
        Node::onExit();
    }
    void draw(Renderer*, const AffineTransform&) override { _log->push_back(getName()); }
    ~Probe() override {
        // The counter is optional and stays null in tests that don't count destructions. Where it
        // is set, it must live longer than the probe, because the destructor writes through it.
        if (_deaths)
            ++*_deaths;
    }
    int* _deaths = nullptr;

private:
    Log* _log = nullptr;
};

// Lists the children in the order getChildren() gives them. The ordering test calls this straight
// after z-order changes, with no frame in between, so the list has to be sorted by then.
std::vector<std::string> childNames(const Node* n) {
    std::vector<std::string> names;
    for (const Node* c : n->getChildren())
        names.push_back(c->getName());
    return names;
}

class NodeTest : public EngineTest {
protected:
    Log log;  // outlives TearDown, where the probes still in the scene exit
};

TEST_F(NodeTest, CreateIsAutoreleasedAndParentOwnsChild) {
    Node* child = Node::create();
    EXPECT_EQ(child->getReferenceCount(), 1u) << "a fresh node is owned by the pool only";
    scene->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    step();  // drains the pool
    EXPECT_EQ(child->getReferenceCount(), 1u) << "after the frame only the parent owns it";
    EXPECT_EQ(child->getParent(), scene);
}

TEST_F(NodeTest, DestroyingANodeReleasesItsChildren) {
    int deaths = 0;
    {
        // The RefPtr is the lasting owner of this parent, which is in no scene. Without it the
        // step() below would destroy the parent together with the pool's reference.
        RefPtr<Node> parent = Node::create();
        Probe* a = Probe::create("a", &log);
        Probe* b = Probe::create("b", &log);
        a->_deaths = b->_deaths = &deaths;
        parent->addChild(a);
        a->addChild(b);
        // Drains the pool, which leaves a owned by the parent alone and b by a alone. Without this
        // frame the pool would still hold both at the closing brace, and no death would be counted
        // there.
        step();
        EXPECT_EQ(deaths, 0) << "children live while their parent does";
    }
    EXPECT_EQ(deaths, 2) << "releasing the last owner of the parent frees the whole subtree";
}

TEST_F(NodeTest, UnownedNodeDiesAtEndOfFrame) {
    int deaths = 0;
    // Nothing but the pool holds this probe, so the drain at the end of the next frame takes its
    // last reference.
    Probe::create("orphan", &log)->_deaths = &deaths;
    step();
    EXPECT_EQ(deaths, 1);
}

TEST_F(NodeTest, ChildrenSortByZOrderKeepingInsertionOrderOnTies) {
    Node* parent = Node::create();
    // Sorted by z-order this gives b and e at -1, then a, c and f at 0, then d at 2. Names with
    // the same z-order keep the order of this table.
    const std::pair<const char*, int> adds[] = {{"a", 0}, {"b", -1}, {"c", 0},
                                                {"d", 2}, {"e", -1}, {"f", 0}};
    for (auto [name, z] : adds) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
    }
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));
    parent->getChildByName("a")->setLocalZOrder(0);  // the same z-order: nothing moves
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));
    parent->getChildByName("a")->setLocalZOrder(1);  // a new z-order goes behind its ties
    // Going to 1 and back to 0 counts as two real changes, so a arrives behind c and f although
    // its final z-order is the one it started with.
    parent->getChildByName("a")->setLocalZOrder(0);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "c", "f", "a", "d"}));
    parent->getChildByName("d")->setLocalZOrder(-5);
    EXPECT_EQ(childNames(parent).front(), "d");
}

TEST_F(NodeTest, LookupByNameAndTag) {
    Node* a = Node::create();
    scene->addChild(a, 0, "alpha");
    Node* b = Node::create();
    scene->addChild(b, 0, 7);
    EXPECT_EQ(scene->getChildByName("alpha"), a);
    EXPECT_EQ(scene->getChildByTag(7), b);
    EXPECT_EQ(scene->getChildByName("nothing"), nullptr);
    EXPECT_EQ(scene->getChildByTag(8), nullptr);
    Node* deep = Node::create();
    deep->setName("deep");
    a->addChild(deep);
    EXPECT_EQ(scene->getChildByName("deep"), nullptr) << "only direct children";
    EXPECT_EQ(scene->findDescendantByName("deep"), deep);
    scene->removeChildByTag(7);
    // With b gone the scene has one direct child, a. The node deep sits below a and is not part of
    // the count.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(NodeTest, OpacityAndColourCascadeToDescendants) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->addChild(grandchild);  // added after the change: still inherits
    child->setOpacity(128);
    // Displayed opacity is the own value scaled by the parent's displayed one: 128 * 128 / 255 is
    // about 64.25, stored as 64. The grandchild's own 255 leaves that 64 as it is.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getOpacity(), 255) << "the own opacity is untouched";

    parent->setColor(Color3B(255, 0, 128));
    grandchild->setColor(Color3B(255, 255, 0));
    // Colours multiply per channel: red 255 * 255 / 255 = 255, green 0 * 255 / 255 = 0, blue 128 *
    // 0 / 255 = 0. The child between them was given no colour and changes nothing.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(255, 0, 0));

    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "cascading off stops at the child";
}

TEST_F(NodeTest, AddingToRunningParentEntersAndRemovingExits) {
    Probe* a = Probe::create("a", &log);
    Probe* b = Probe::create("b", &log);
    // Neither node is running yet, so this adds b without any hook. The hooks for both come when a
    // joins the running scene.
    a->addChild(b);
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    // Entering takes two passes over the subtree: every onEnter comes first, parent before child,
    // and the transition hooks follow. Leaving has the same shape, with exitStart for both nodes
    // before the first exit.
    EXPECT_EQ(log, (Log{"a.enter", "b.enter", "a.enterDone", "b.enterDone"}));
    log.clear();
    // No frame has run since the probes were created, so the pool still owns them and b can be
    // read after the removal.
    a->removeFromParent();
    EXPECT_EQ(log, (Log{"a.exitStart", "b.exitStart", "a.exit", "b.exit"}));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenNodeThenRestAndSkipsInvisible) {
    NullRenderer renderer;
    director->setRenderer(&renderer);
    Probe* root = Probe::create("root", &log);
    scene->addChild(root);
    root->addChild(Probe::create("p1", &log), 1);
    root->addChild(Probe::create("m1", &log), -1);
    root->addChild(Probe::create("zero", &log), 0);
    root->addChild(Probe::create("m2", &log), -2);
    Probe* hidden = Probe::create("hidden", &log);
    hidden->addChild(Probe::create("underHidden", &log));
    hidden->setVisible(false);
    // The hidden node ties with zero and would be drawn between zero and p1. Its child is itself
    // visible, so the test also shows that an invisible node cuts off its whole subtree.
    root->addChild(hidden, 0);
    // Adding probes to the running scene has filled the log with enter entries. Dropping them
    // leaves just the draw calls of the one frame below.
    log.clear();
    step();
    EXPECT_EQ(log, (Log{"m2", "m1", "root", "zero", "p1"}));
    EXPECT_EQ(renderer.getFrameCount(), 1);
    // The renderer is a local that is gone before TearDown runs, so the director has to let go of
    // it here.
    director->setRenderer(nullptr);
}

TEST_F(NodeTest, SpaceConversionsFollowAnchorScaleAndClockwiseRotation) {
    Node* parent = Node::create();
    // The parent maps (x, y) to (100 + 2x, 200 + 2y). The node's position (10, 10) therefore lands
    // at (120, 220), the point that the checks below start from.
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    scene->addChild(parent);
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(10, 10);
    n->setRotation(90);  // clockwise: the node's +x axis points down on screen
    parent->addChild(n);

    // The anchor (20, 10) sits at the node's position.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2(20, 10)).fuzzyEquals(Vec2(120, 220), 1e-3f));
    // The AR variants measure from the anchor instead of the corner, so zero here is the same
    // point as (20, 10) above.
    EXPECT_TRUE(n->convertToWorldSpaceAR(Vec2::ZERO).fuzzyEquals(Vec2(120, 220), 1e-3f));
    // One unit along the node's x goes down by the parent's scale.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2(21, 10)).fuzzyEquals(Vec2(120, 218), 1e-3f));
    // One unit along the node's y goes right.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2(20, 11)).fuzzyEquals(Vec2(122, 220), 1e-3f));
    // And back.
    Vec2 back = n->convertToNodeSpace(Vec2(122, 218));
    // The world point (122, 218) is both unit steps together: 2 down for the node's x and 2 right
    // for its y, hence (20 + 1, 10 + 1).
    EXPECT_TRUE(back.fuzzyEquals(Vec2(21, 11), 1e-3f)) << back.x << ", " << back.y;
    EXPECT_TRUE(n->convertToNodeSpaceAR(Vec2(120, 220)).fuzzyEquals(Vec2::ZERO, 1e-3f));

    // Rotated by 90 degrees, the 40 × 20 box is 20 × 40 around (10, 10) in the parent.
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.origin.y, -10.0f, 1e-3f);
    EXPECT_NEAR(box.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 40.0f, 1e-3f);

    // Hit tests: the parent doubles everything, so the box spans 40 × 80 world points.
    EXPECT_TRUE(n->hitTest(Vec2(120, 220)));
    // In world points the box runs from (100, 180) to (140, 260). This point is just inside the
    // lower left corner, and the two misses below lie one point outside the left and top edges.
    EXPECT_TRUE(n->hitTest(Vec2(101, 181)));
    EXPECT_FALSE(n->hitTest(Vec2(99, 220))) << "left of the rotated box";
    EXPECT_FALSE(n->hitTest(Vec2(120, 261))) << "above the rotated box";
}

TEST_F(NodeTest, KeptTransformFollowsEveryGeometryChange) {
    // The node-to-parent transform is kept between changes; each setter must drop it.
    struct Change {
        const char* what;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*apply)(Node*);
    } changes[] = {
        {"position", [](Node* n) { n->setPosition(7, -3); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(1, 0.25f)); }},
        {"content size", [](Node* n) { n->setContentSize(Size(8, 30)); }},
        {"scale", [](Node* n) { n->setScale(0.5f); }},
        {"scale x", [](Node* n) { n->setScaleX(3); }},
        {"scale y", [](Node* n) { n->setScaleY(-2); }},
        {"rotation", [](Node* n) { n->setRotation(30); }},
        {"ignore anchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    // Builds a new node with the same geometry, so its transform is worked out from nothing and
    // can't be a stale one. A property that affects the transform has to be copied here too, or
    // the comparison fails once a case changes it.
    auto fresh = [](const Node* n) {
        Node* copy = Node::create();
        copy->setPosition(n->getPosition());
        copy->setAnchorPoint(n->getAnchorPoint());
        copy->setContentSize(n->getContentSize());
        copy->setScale(n->getScaleX(), n->getScaleY());
        copy->setRotation(n->getRotation());
        copy->setIgnoreAnchorPointForPosition(n->isIgnoreAnchorPointForPosition());
        return copy->getNodeToParentTransform();
    };
    Node* n = Node::create();
    // Size and anchor start out non-zero because the anchor offset is their product: with an empty
    // size, changing the anchor would not alter the transform and that case would prove nothing.
    n->setContentSize(Size(20, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The changes add up on one node. The case for scale x, for example, starts from the 0.5 set
    // by the case before it, so each comparison covers all the geometry set so far.
    for (const Change& c : changes) {
        (void)n->getNodeToParentTransform();  // keep the current one
        c.apply(n);
        EXPECT_EQ(n->getNodeToParentTransform(), fresh(n)) << "after changing the " << c.what;
    }
}

TEST_F(NodeTest, IgnoringAnchorForPositionPlacesTheCorner) {
    Node* n = Node::create();
    n->setContentSize(Size(10, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setIgnoreAnchorPointForPosition(true);
    n->setPosition(100, 100);
    scene->addChild(n);
    // With the flag off, the anchor would sit at (100, 100) and this corner at (95, 95). With it
    // on, the corner itself takes the position.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2::ZERO).fuzzyEquals(Vec2(100, 100), 1e-4f));
}

TEST_F(NodeTest, LayerIsPlacedByItsCornerButScalesAroundItsCentre) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2::ZERO).fuzzyEquals(Vec2::ZERO, 1e-3f));
    layer->setPosition(360, 640);
    // The layer's corner is at (360, 640), and with a 720 × 1280 layer its centre is at (720,
    // 1280). Four times the size reaches 1440 and 2560 to each side of that, so the box starts at
    // (-720, -1280).
    layer->setScale(4.0f);
    // A dialog's dimming mask: half the window away and four times bigger covers it all.
    Rect box = layer->getBoundingBox();
    EXPECT_TRUE(box.containsPoint(Vec2(0, 0)));
    EXPECT_TRUE(box.containsPoint(Vec2(720, 1280)));
    EXPECT_TRUE(box.origin.fuzzyEquals(Vec2(-720, -1280), 1e-2f));
}

TEST_F(NodeTest, UserObjectIsRetained) {
    Node* n = Node::create();
    Node* payload = Node::create();
    n->setUserObject(payload);
    // One reference belongs to the pool and one to n. Clearing the user object gives back n's
    // reference and leaves the pool's.
    EXPECT_EQ(payload->getReferenceCount(), 2u);
    n->setUserObject(nullptr);
    EXPECT_EQ(payload->getReferenceCount(), 1u);
}

TEST_F(NodeTest, RemoveAllChildrenFromAHookIsSafe) {
    // A child whose onExit removes its siblings from the shared parent.
    class Greedy : public Node {
    public:
        // This runs while the outer removeAllChildren() is still at work, so the call below enters
        // the same function again on the same child list. The parent is checked first, as the node
        // may already be detached.
        void onExit() override {
            Node::onExit();
            if (getParent())
                getParent()->removeAllChildren();
        }
    };
    Node* parent = Node::create();
    scene->addChild(parent);
    parent->addChild(createAutoreleased<Greedy>());
    parent->addChild(Node::create());
    parent->addChild(Node::create());
    // Starts the nested removal. The outer call has to cope with a list that was emptied under it,
    // and the result must still be zero children.
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace engine::test
