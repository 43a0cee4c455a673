// The null renderer takes draws without vertex data; it must still count the batches a
// renderer that builds every quad would send, by the same rule (a new batch on a change of
// texture, blend mode or clip).
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/EngineTestFixture.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// Builds every quad, as the GLES2 renderer is given them, and batches by the same rule.
class GeometryCounter : public Renderer {
public:
    void beginFrame(int w, int h) override {
        _frameWidth = w;
        _frameHeight = h;
        _calls = 0;
        _open = false;
    }
    void endFrame() override { _last = _calls; }
    int drawCallsLastFrame() const override { return _last; }
    void drawQuads(Texture2D* t, BlendMode b, const Quad* quads, int count) override {
        ASSERT_NE(quads, nullptr) << "a renderer that needs geometry got none";
        for (int i = 0; i < count; ++i)
            corners += quads[i].tr.x != quads[i].bl.x || quads[i].tr.y != quads[i].bl.y;
        submit(t, b, count * 2);
    }
    void drawTriangles(Texture2D* t, BlendMode b, const Vertex* v, int, const uint16_t* idx,
                       int n) override {
        ASSERT_TRUE(v && idx) << "a renderer that needs geometry got none";
        submit(t, b, n / 3);
    }
    void pushStencilClip(bool, float) override { _open = false; }
    void endStencilShape() override { _open = false; }
    void popStencilClip() override { _open = false; }
    void pushScissor(const Rect&) override { _open = false; }
    void popScissor() override { _open = false; }

    int triangles = 0;
    int corners = 0;  // quads with any extent: the geometry was really built

private:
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
    FixtureScope fixtures;
};

TEST_F(NullRendererTest, CountsTheSameBatchesWithoutGeometryAsWithIt) {
    // Sheet and plain images alternating, blend changes, a clip, a label and a colour layer.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 100, 100));
    Node* row = Node::create();
    row->setPosition(40, 40);
    row->setScale(1.5f);
    scene->addChild(row);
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
    ASSERT_GT(label->getGlyphCount(), 0u);
    scene->addChild(label);
    Sprite* hidden = Sprite::create("images/white.png");
    hidden->setVisible(false);
    scene->addChild(hidden);

    GeometryCounter full;
    director->setRenderer(&full);
    step();
    NullRenderer counting;
    director->setRenderer(&counting);
    step();
    director->setRenderer(nullptr);

    EXPECT_GT(full.corners, 0);
    EXPECT_GT(full.drawCallsLastFrame(), 5);
    EXPECT_EQ(counting.drawCallsLastFrame(), full.drawCallsLastFrame());
    EXPECT_EQ(counting.trianglesThisFrame(), full.triangles);
}
