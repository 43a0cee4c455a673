// The GLES2 renderer saves fill (opaque quads drawn without blending, what they hide of the
// quads under them cut away, large pictures split around their opaque middle; quads that
// change no pixel dropped; clips whose content stays inside their shape drawn without the
// stencil; unchanged first layers drawn from a picture of them) and lets a file texture's
// pixels go once GL has them. The picture must be the one the submission order gives, and a
// new GL context must still draw every texture.
#include <gtest/gtest.h>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/LateAssets.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Sprite.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// The pixel at design point (x, y) of a 720 × 1280 design drawn into the target.
const uint8_t* pixelAt(const std::vector<uint8_t>& px, const OffscreenTarget& t, float x, float y) {
    int w = t.width(), h = t.height();
    int col = int(x * float(w) / 720.0f), row = h - 1 - int(y * float(h) / 1280.0f);
    return &px[(size_t(row) * size_t(w) + size_t(col)) * 4];
}

void expectColour(const uint8_t* p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p[0], r, 3) << what;
    EXPECT_NEAR(p[1], g, 3) << what;
    EXPECT_NEAR(p[2], b, 3) << what;
}

LayerColor* layer(Node* parent, Color4B c, float x, float y, float w, float h) {
    LayerColor* l = LayerColor::create(c, w, h);
    l->setPosition(x, y);
    parent->addChild(l);
    return l;
}

class GLES2RendererTest : public OffscreenGLTest {
protected:
    FixtureScope fixtures;
};

}  // namespace

TEST_F(GLES2RendererTest, WhatOpaqueQuadsHideIsNotFilledAndTheOrderHolds) {
    // Blue screen (opaque), half-transparent red over its right half, opaque green over the
    // left half (covering some of the red), then half-transparent white over the left edge.
    layer(scene, Color4B(0, 0, 255, 255), 0, 0, 720, 1280);
    layer(scene, Color4B(255, 0, 0, 128), 300, 0, 420, 1280);
    layer(scene, Color4B(0, 255, 0, 255), 0, 0, 360, 1280);
    layer(scene, Color4B(255, 255, 255, 128), 0, 0, 100, 1280);
    step();
    auto* gl = target->renderer();
    ASSERT_EQ(target->width(), 360);
    EXPECT_GT(gl->opaquePixelsLastFrame(), 0.0) << "the opaque layers drawn without blending";
    // Of 512,000 pixels submitted, the blue and the red under the green are not drawn.
    EXPECT_NEAR(gl->pixelsLastFrame(), 180.0 * 640 * 3 + 50.0 * 640, 1.0);
    std::vector<uint8_t> px = target->capture();
    expectColour(pixelAt(px, *target, 50, 640), 128, 255, 128, "white over green");
    expectColour(pixelAt(px, *target, 330, 640), 0, 255, 0, "green over red over blue");
    expectColour(pixelAt(px, *target, 600, 640), 128, 0, 127, "red over blue");
}

TEST_F(GLES2RendererTest, QuadsThatChangeNoPixelAreNotFilled) {
    layer(scene, Color4B(0, 0, 255, 255), 0, 0, 720, 1280);
    step();
    const double alone = target->renderer()->pixelsLastFrame();
    EXPECT_NEAR(alone, 360.0 * 640.0, 1.0);
    // An effect waiting at zero opacity, and pictures wholly off the screen.
    Sprite* waiting = Sprite::create("images/half.png");
    ASSERT_NE(waiting, nullptr);
    waiting->setScale(100.0f);
    waiting->setPosition(360, 640);
    waiting->setOpacity(0);
    scene->addChild(waiting);
    layer(scene, Color4B(255, 0, 0, 255), 720, 0, 200, 200);
    layer(scene, Color4B(255, 0, 0, 255), -300, -300, 200, 200);
    step();
    EXPECT_EQ(target->renderer()->pixelsLastFrame(), alone);
    expectColour(pixelAt(target->capture(), *target, 360, 640), 0, 0, 255, "blue");
}

TEST_F(GLES2RendererTest, AFileTextureLetsItsPixelsGoAndANewContextReadsThemAgain) {
    Sprite* sprite = Sprite::create("images/half.png");
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    sprite->setScale(40.0f);
    sprite->setPosition(360, 640);
    scene->addChild(sprite);
    step();
    std::vector<uint8_t> first = target->capture();
    EXPECT_FALSE(sprite->getTexture()->holdsPixels()) << "GL holds them once uploaded";

    // The context is lost: the names of the old one are stale, as after a new renderer's
    // start (a second context in one process is not made here: the driver leaks a little
    // of each one it makes, which the sanitizer build would report).
    Texture2D::newGLGeneration();
    step();
    std::vector<uint8_t> second = target->capture();
    EXPECT_EQ(first, second) << "the new context draws the same picture";
    EXPECT_FALSE(sprite->getTexture()->holdsPixels());
    sprite->release();
}

// A picture of the web page's second package, drawn before its file arrives: nothing of it
// shows (no garbage, and nothing uploaded that would stay wrong), then its own pixels once
// the file is there.
TEST_F(GLES2RendererTest, APictureStillToArriveShowsOnceItsFileIsThere) {
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->addSearchPath(dir.path());
    LateAssets::getInstance()->parse("late.png\t4\t4\n", "manifest");
    layer(scene, Color4B(0, 0, 255, 255), 0, 0, 720, 1280);
    Sprite* sprite = Sprite::create("late.png");
    ASSERT_NE(sprite, nullptr) << "made at the size its list gives";
    EXPECT_EQ(sprite->getContentSize().width, 4.0f);
    sprite->setScale(100.0f);
    sprite->setPosition(360, 640);
    scene->addChild(sprite);
    step();
    expectColour(pixelAt(target->capture(), *target, 360, 640), 0, 0, 255, "nothing over blue");

    ASSERT_TRUE(
        fu->writeDataToFile(fu->getDataFromFile("images/white.png"), dir.path() + "late.png"));
    LateAssets::getInstance()->arrived();
    step();
    expectColour(pixelAt(target->capture(), *target, 360, 640), 255, 255, 255, "its pixels");
    LateAssets::destroyInstance();
}

TEST_F(GLES2RendererTest, APictureWithAnOpaqueMiddleHidesWhatLiesUnderThatMiddle) {
    // 16 × 16: rows 0-2 and 13-15 clear, columns 0-1 and 14-15 half transparent, the rest
    // opaque red; drawn 20 times its size over a blue screen.
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    for (int y = 3; y < 13; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgba[size_t(y * 16 + x) * 4];
            const uint8_t a = (x < 2 || x > 13) ? 128 : 255;
            p[0] = a;  // premultiplied red
            p[3] = a;
        }
    }
    Image image;
    image.initWithRGBA(16, 16, std::move(rgba), true);
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    ASSERT_NE(texture, nullptr);
    float core[4];
    ASSERT_TRUE(texture->opaqueCoreIn(0, 0, 1, 1, core));
    EXPECT_TRUE(texture->isOpaqueIn(core[0], core[1], core[2], core[3]));
    EXPECT_FALSE(texture->isOpaqueIn(0, core[1], core[2], core[3])) << "the left rim is not";

    layer(scene, Color4B(0, 0, 255, 255), 0, 0, 720, 1280);
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(40.0f);  // 640 × 640 design points, 320 × 320 pixels
    sprite->setPosition(360, 640);
    scene->addChild(sprite);
    step();
    EXPECT_LT(target->renderer()->pixelsLastFrame(), 360.0 * 640 + 320.0 * 320 - 20000)
        << "the blue under the opaque middle is not drawn";
    std::vector<uint8_t> px = target->capture();
    expectColour(pixelAt(px, *target, 360, 640), 255, 0, 0, "the middle");
    expectColour(pixelAt(px, *target, 360, 340), 0, 0, 255, "the clear rows");
    expectColour(pixelAt(px, *target, 60, 640), 128, 0, 127, "the half-transparent rim");
    expectColour(pixelAt(px, *target, 20, 640), 0, 0, 255, "beside it");
}

// A level's frame in small: a backdrop of smooth colours, translucent floor tiles that
// overlap, pieces clipped to the tiles (one falling in across the board's top edge, one
// turned over its side, one over the edge of a tile that juts out, one parked wholly
// outside), a bar whose opaque quad hides the top of the screen. Every frame is drawn twice,
// with the savings and without (every quad as recorded), and must come out the same byte for
// byte while the picture of the backdrop and tiles is made and used, the crossing pieces are
// scissored, the stencil comes back for the one tile whose edges lie on pixel centres, and a
// tile changes under the picture.
TEST_F(GLES2RendererTest, SavingsLeaveEveryPixelAsDrawingEveryQuadInOrder) {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t i = 0; i < 64 * 64; ++i) {
        rgba[i * 4] = uint8_t(i % 64 * 4);
        rgba[i * 4 + 1] = uint8_t(i / 64 * 3);
        rgba[i * 4 + 2] = uint8_t(90 + i % 7);
        rgba[i * 4 + 3] = 255;
    }
    Image image;
    image.initWithRGBA(64, 64, std::move(rgba), true);
    Sprite* backdrop = Sprite::createWithTexture(Texture2D::createWithImage(std::move(image)));
    ASSERT_NE(backdrop, nullptr);
    backdrop->setScale(720.0f / 64, 1280.0f / 64);
    backdrop->setPosition(360, 640);
    scene->addChild(backdrop);

    Node* shape = Node::create();
    std::vector<Sprite*> tiles;
    // Edges off the pixel centres (the target is half the design size), as a board's are but
    // for the tile that juts out at the top left, whose edges lie on them.
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col <= 5; ++col) {
            if (col == 5 && row != 4)
                continue;
            const float x = col == 5 ? 60.0f : 160.3f + float(col) * 100;
            const float y = col == 5 ? 1000.0f : 440.3f + float(row) * 100;
            Sprite* tile = Sprite::create("images/half.png");
            ASSERT_NE(tile, nullptr);
            tile->setScale(102.0f / 8);  // a point over its neighbours on every side
            tile->setPosition(x, y);
            tile->setOpacity((row + col) % 2 ? 160 : 60);
            scene->addChild(tile);
            tiles.push_back(tile);
            layer(shape, Color4B::WHITE, x - 51, y - 51, 102, 102);
        }
    }
    ClippingNode* clip = ClippingNode::create(shape);
    scene->addChild(clip);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    auto piece = [&](float x, float y) {
        Sprite* p = Sprite::createWithSpriteFrameName("images/test/red.png");
        p->setScale(9.0f);
        p->setPosition(x, y);
        clip->addChild(p);
        return p;
    };
    piece(260, 540);
    piece(560, 740);
    piece(40, 200);  // wholly outside the tiles
    Sprite* falling = piece(460, 1100);
    Sprite* turned = piece(660, 640);
    turned->setRotation(30);
    Sprite* corner = piece(120, 1040);  // over the jutting tile's edge
    layer(scene, Color4B(40, 20, 90, 255), 0, 1180, 720, 100);

    GLES2Renderer* gl = target->renderer();
    int fromPicture = 0, withStencil = 0;
    for (int frame = 0; frame < 48; ++frame) {
        falling->setPositionY(1100.0f - float(frame) * 12.5f);
        turned->setVisible(frame >= 10 && frame < 16);
        corner->setVisible(frame >= 36 && frame < 40);
        if (frame == 30)
            tiles[7]->setOpacity(200);  // under the picture: the next frame must show it
        gl->setSavesFill(true);
        step();
        const std::vector<uint8_t> saved = target->capture();
        const bool picture = gl->quadsFromPictureLastFrame() > 0;
        const int stencils = gl->stencilClipsLastFrame();
        gl->setSavesFill(false);
        step();
        ASSERT_EQ(saved, target->capture()) << "frame " << frame;
        fromPicture += picture;
        withStencil += stencils > 0;
        if (frame == 30) {
            EXPECT_FALSE(picture) << "a tile changed under the picture";
        }
    }
    EXPECT_GT(fromPicture, 30);
    EXPECT_EQ(withStencil, 4) << "only while the corner piece crosses the jutting tile's edge";
}

TEST(TextureOpacity, OnlyRectanglesWhoseSampledTexelsAreAllOpaqueCount) {
    // 8 × 2: columns 0-3 opaque, 4 half transparent, 5-7 opaque.
    std::vector<uint8_t> rgba(8 * 2 * 4, 255);
    for (int y = 0; y < 2; ++y)
        rgba[size_t(y * 8 + 4) * 4 + 3] = 128;
    Image image;
    image.initWithRGBA(8, 2, std::move(rgba), true);
    Texture2D* t = Texture2D::createWithImage(std::move(image));
    ASSERT_NE(t, nullptr);
    t->retain();
    struct Case {
        float u0, u1;
        bool opaque;
        const char* what;
    };
    const Case cases[] = {
        {0.0f, 0.25f, true, "columns 0-1"},
        {0.0f, 0.5f, false, "a bilinear sample at the edge reads column 4"},
        {0.0f, 0.45f, false, "column 4 inside"},
        {0.75f, 1.0f, true, "columns 6-7"},
        {0.6f, 1.0f, false, "the edge next to column 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->isOpaqueIn(c.u0, 0, c.u1, 1), c.opaque) << c.what;
    t->release();
}
