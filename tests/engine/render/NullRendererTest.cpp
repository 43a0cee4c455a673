// The null renderer takes draws without vertex data and keeps what unchanged subtrees drew;
// it must still count the batches a renderer that builds every quad would send, by the same
// rule (a new batch on a change of texture, blend mode or clip), frame after frame.
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/ForwardingRenderer.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// Builds every quad, as the GLES2 renderer is given them, and batches by the same rule.
class GeometryCounter : public Renderer {
public:
    // A pass starts from zero, except corners, which keeps adding up over every frame. The old
    // texture and blend may stay, because with _open false the next draw counts as a new batch
    // whatever they hold.
    void beginFrame(int w, int h) override {
        _frameWidth = w;
        _frameHeight = h;
        _calls = 0;
        _open = false;
        triangles = 0;
    }
    void endFrame() override { _last = _calls; }
    int drawCallsLastFrame() const override { return _last; }
    // The ASSERT returns from this method when it fails, so a draw without geometry adds nothing
    // to the counts. A quad is two triangles, hence count * 2.
    void drawQuads(Texture2D* t, BlendMode b, const Quad* quads, int count) override {
        ASSERT_NE(quads, nullptr) << "a renderer that needs geometry got none";
        for (int i = 0; i < count; ++i)
            corners += quads[i].tr.x != quads[i].bl.x || quads[i].tr.y != quads[i].bl.y;
        submit(t, b, count * 2);
    }
    // n is the number of indices, three to a triangle, so 12 indices add 4; the vertex count plays
    // no part.
    void drawTriangles(Texture2D* t, BlendMode b, const Vertex* v, int, const uint16_t* idx,
                       int n) override {
        ASSERT_TRUE(v && idx) << "a renderer that needs geometry got none";
        submit(t, b, n / 3);
    }
    // Clip changes are not counted themselves. They only close the batch, so several in a row with
    // no draw between them cost one new batch at most, at the next draw.
    void pushStencilClip(bool, float) override { _open = false; }
    void endStencilShape() override { _open = false; }
    void popStencilClip() override { _open = false; }
    void pushScissor(const Rect&) override { _open = false; }
    void popScissor() override { _open = false; }

    int triangles = 0;
    int corners = 0;  // quads with any extent: the geometry was really built

private:
    // Draws of one texture and blend join while the batch is open: sheet, sheet, white, sheet
    // gives 3 calls. An empty draw returns before it touches the state, so it neither counts nor
    // splits a batch.
    void submit(Texture2D* t, BlendMode b, int tris) {
        if (tris <= 0)
            return;
        if (!_open || t != _texture || b != _blend)
            ++_calls;
        _open = true;
        _texture = t;
        _blend = b;
        triangles += tris;
    }
    int _calls = 0, _last = 0;
    bool _open = false;
    Texture2D* _texture = nullptr;
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace

class NullRendererTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    }
    // Built before SetUp runs, so the search path already points at the fixtures when the sheet is
    // loaded there.
    FixtureScope fixtures;
};

TEST_F(NullRendererTest, CountsTheSameBatchesWithoutGeometryAsWithIt) {
    // Sheet and plain images alternating, blend changes, a clip, a label and a colour layer.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 100, 100));
    Node* row = Node::create();
    row->setPosition(40, 40);
    row->setScale(1.5f);
    scene->addChild(row);
    // Sprites 0 and 3 use the plain image and the rest the sheet, so 1 and 2 can share a batch,
    // while 4 has the sheet's texture but its own blend. The z of -1 sorts 5 ahead of its
    // siblings, so draw order differs from the order of adding.
    for (int i = 0; i < 6; ++i) {
        Sprite* s = i % 3 == 0 ? Sprite::create("images/white.png")
                               : Sprite::createWithSpriteFrameName("images/test/red.png");
        ASSERT_NE(s, nullptr);
        s->setPosition(float(i * 12), 0);
        if (i == 4)
            s->setBlendMode(BlendMode::Additive);
        row->addChild(s, i == 5 ? -1 : 0);
    }
    ClippingNode* clip = ClippingNode::create(Sprite::create("images/white.png"));
    clip->addChild(Sprite::createWithSpriteFrameName("images/test/red.png"));
    clip->addChild(Sprite::createWithSpriteFrameName("images/test/red.png"));
    row->addChild(clip);
    Label* label = Label::createWithBMFont("tiny.fnt", "AB A");
    // A label without glyphs would add nothing, and the comparison would pass without testing
    // text.
    ASSERT_GT(label->getGlyphCount(), 0u);
    scene->addChild(label);
    Sprite* hidden = Sprite::create("images/white.png");
    hidden->setVisible(false);
    scene->addChild(hidden);

    GeometryCounter full;
    // Nothing in the scene changes between the steps, so a difference in the counts comes from the
    // renderer.
    director->setRenderer(&full);
    step();
    NullRenderer counting;
    director->setRenderer(&counting);
    step();
    // A wrapper (the run loop's overlay) over the null renderer needs no geometry either;
    // its second frame counts from what the first one kept.
    NullRenderer behind;
    ForwardingRenderer wrapper(&behind);
    director->setRenderer(&wrapper);
    step();
    step();
    director->setRenderer(nullptr);

    // These two keep the equalities below from passing on an empty or single-batch scene.
    EXPECT_GT(full.corners, 0);
    EXPECT_GT(full.drawCallsLastFrame(), 5);
    EXPECT_EQ(counting.drawCallsLastFrame(), full.drawCallsLastFrame());
    EXPECT_EQ(counting.trianglesThisFrame(), full.triangles);
    EXPECT_FALSE(wrapper.needsGeometry());
    EXPECT_EQ(behind.drawCallsLastFrame(), full.drawCallsLastFrame());
    EXPECT_EQ(behind.trianglesThisFrame(), full.triangles);
}

TEST_F(NullRendererTest, KeptRunsCountLikeAFullDrawWhileTheSceneChanges) {
    // A random tree of plain nodes, sprites of two textures and blends, labels and a clip,
    // changed a little every frame the way a game changes its scene.
    std::mt19937 rng(7);
    // Gives 0 to n - 1, and n must not be 0. The fixed seed and the plain remainder repeat the
    // same sequence in every run, so a failing frame can be reproduced.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // The scene stays at index 0: it can be picked as a parent, but the change loop skips it.
    std::vector<Node*> nodes{scene};
    std::vector<Sprite*> sprites;
    std::vector<Label*> labels;
    auto makeLeaf = [&]() -> Node* {
        // Three of the five values fall to default, so sprites are the most likely leaf.
        switch (pick(5)) {
            case 0:
                return Node::create();
            case 1: {
                Label* l = Label::createWithBMFont("tiny.fnt", pick(2) ? "AB" : "");
                labels.push_back(l);
                return l;
            }
            default: {
                Sprite* s = pick(2) ? Sprite::create("images/white.png")
                                    : Sprite::createWithSpriteFrameName("images/test/red.png");
                sprites.push_back(s);
                return s;
            }
        }
    };
    // The parent is picked before n joins the list, so n can't become its own parent. The z runs
    // from -2 to 2.
    auto addSomewhere = [&](Node* n) {
        Node* parent = nodes[size_t(pick(int(nodes.size())))];
        parent->addChild(n, pick(5) - 2);
        nodes.push_back(n);
    };
    for (int i = 0; i < 60; ++i)
        addSomewhere(makeLeaf());
    ClippingNode* clip = ClippingNode::create(Sprite::create("images/white.png"));
    addSomewhere(clip);
    // These also make sure that sprites is not empty when the loop below picks from it.
    for (int i = 0; i < 5; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("images/test/red.png");
        clip->addChild(s);
        nodes.push_back(s);
        sprites.push_back(s);
    }
    SpriteFrame* red = SpriteFrameCache::getInstance()->findFrame("images/test/red.png");
    SpriteFrame* white =
        SpriteFrame::createWithTexture(TextureCache::getInstance()->addImage("images/white.png"));
    // Keeps the frame alive through the whole loop, even while no sprite shows it; released at the
    // end.
    white->retain();
    // Both live through all frames, so what the null renderer kept from earlier frames is put to
    // the test; a new one for each frame would have nothing kept.
    GeometryCounter full;
    NullRenderer counting;
    for (int frame = 0; frame < 300; ++frame) {
        int changes = pick(4);  // some frames change nothing at all
        for (int c = 0; c < changes; ++c) {
            // With 10 nodes this gives index 1 to 9, never the scene.
            Node* n = nodes[1 + size_t(pick(int(nodes.size()) - 1))];
            switch (pick(7)) {
                case 0:
                    n->setVisible(!n->isVisible());
                    break;
                case 1:
                    n->setLocalZOrder(pick(5) - 2);
                    break;
                case 2: {
                    Sprite* s = sprites[size_t(pick(int(sprites.size())))];
                    s->setSpriteFrame(pick(2) ? red : white);
                    break;
                }
                case 3: {
                    Sprite* s = sprites[size_t(pick(int(sprites.size())))];
                    s->setBlendMode(pick(2) ? BlendMode::Additive : BlendMode::Normal);
                    break;
                }
                case 4:
                    // pick(0) would divide by zero. The new text has 0 to 2 letters, so a label
                    // can also become empty or fill again.
                    if (!labels.empty())
                        labels[size_t(pick(int(labels.size())))]->setString(
                            std::string(size_t(pick(3)), 'A'));
                    break;
                case 5:
                    addSomewhere(makeLeaf());
                    break;
                case 6:
                    if (n->getParent() && n != clip) {  // moves to another parent
                        // Removal drops the parent's reference, so this one keeps n alive until
                        // its new parent holds it.
                        n->retain();
                        n->removeFromParentAndCleanup(false);
                        Node* to = nodes[size_t(pick(int(nodes.size())))];
                        bool below = false;  // not under itself
                        // Walks from the new parent up to its root. Meeting n means that the
                        // target is n or lies below it, and adding n there would close a loop, so
                        // n goes to the scene instead.
                        for (Node* p = to; p; p = p->getParent())
                            below = below || p == n;
                        (below ? scene : to)->addChild(n);
                        n->release();
                    }
                    break;
            }
        }
        director->setRenderer(&full);
        step();
        director->setRenderer(&counting);
        step();
        ASSERT_EQ(counting.drawCallsLastFrame(), full.drawCallsLastFrame()) << "frame " << frame;
        // Catches what the call count can't: a quad lost inside a batch leaves the calls equal but
        // the triangles two short.
        ASSERT_EQ(counting.trianglesThisFrame(), full.triangles) << "frame " << frame;
    }
    // The renderers are locals, so the director must let go of them before they are destroyed.
    director->setRenderer(nullptr);
    white->release();
}
