// Renders real frames through the GLES2 renderer under SDL's offscreen driver and checks
// the mean colour of a few regions (loosely: sampling, not pixel equality).
#include <gtest/gtest.h>

#include "engine/core/EngineTestFixture.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Sprite.h"
#include "support/PixelMean.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

bool isRed(const Mean& m) {
    return m.r > 200 && m.g < 40 && m.b < 40;
}
bool isBlue(const Mean& m) {
    return m.b > 200 && m.r < 40 && m.g < 40;
}

class RenderScreenshot : public OffscreenGLTest {
protected:
    // Blue background; a red layer seen only through a 300 × 300 stencil of half.png (left
    // half opaque, right half transparent) at the centre, with an alpha threshold.
    ClippingNode* buildScene() {
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        Sprite* stencil = Sprite::create("images/half.png");
        stencil->setScale(300.0f / 8.0f);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.5f);
        clip->setPosition(360, 640);
        LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 2000, 2000);
        red->setPosition(-1000, -1000);
        clip->addChild(red);
        scene->addChild(clip);
        return clip;
    }
    FixtureScope fixtures;
};

}  // namespace

TEST_F(RenderScreenshot, StencilClipFollowsTheShapeAlsoWhenRotatedAndZoomed) {
    ClippingNode* clip = buildScene();
    step();
    std::vector<uint8_t> px = target->capture();
    int w = target->width(), h = target->height();
    EXPECT_TRUE(isRed(meanOf(px, w, h, Rect(240, 560, 80, 160))))
        << "inside the stencil's opaque half the clipped layer shows";
    EXPECT_TRUE(isBlue(meanOf(px, w, h, Rect(400, 560, 80, 160))))
        << "the stencil's transparent half is below the alpha threshold";
    EXPECT_TRUE(isBlue(meanOf(px, w, h, Rect(20, 20, 100, 100)))) << "outside the stencil";

    // Turned 90° clockwise, the opaque left half lies on top; zoomed, it reaches further.
    clip->setRotation(90);
    clip->setScale(1.5f);
    step();
    px = target->capture();
    EXPECT_TRUE(isRed(meanOf(px, w, h, Rect(300, 700, 120, 100))));
    EXPECT_TRUE(isRed(meanOf(px, w, h, Rect(330, 830, 60, 20)))) << "zoom carries the shape";
    EXPECT_TRUE(isBlue(meanOf(px, w, h, Rect(300, 480, 120, 100))));

    clip->setInverted(true);
    step();
    px = target->capture();
    EXPECT_TRUE(isBlue(meanOf(px, w, h, Rect(300, 700, 120, 100))));
    EXPECT_TRUE(isRed(meanOf(px, w, h, Rect(20, 20, 100, 100)))) << "inverted: outside shows";
}

TEST_F(RenderScreenshot, ALightFrameAddsItsColourWithTheNormalBlendInTheSameBatch) {
    TempDir dir;
    FileUtils::getInstance()->addSearchPath(dir.path(), true);
    ASSERT_TRUE(writeLightAtlas(dir.path()));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("solid.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("light.plist"));
    // Red on the left half of the screen; the green light covers the middle.
    Sprite* red = Sprite::createWithSpriteFrameName("solid.png");
    red->setPosition(180, 640);
    red->setScale(90.0f, 320.0f);
    scene->addChild(red);
    Sprite* light = Sprite::createWithSpriteFrameName("light.png");
    light->setPosition(360, 640);
    light->setScale(60.0f);
    scene->addChild(light);
    step();
    EXPECT_EQ(director->getRenderer()->drawCallsLastFrame(), 1);
    std::vector<uint8_t> px = target->capture();
    int w = target->width(), h = target->height();
    Mean added = meanOf(px, w, h, Rect(260, 600, 60, 80));
    EXPECT_TRUE(added.r > 200 && added.g > 200 && added.b < 40)
        << "light over red adds up to yellow: " << added.r << ", " << added.g << ", " << added.b;
    Mean alone = meanOf(px, w, h, Rect(400, 600, 60, 80));
    EXPECT_TRUE(alone.g > 200 && alone.r < 40) << "over the black clear colour it shows green";
}

TEST_F(RenderScreenshot, SpritesOfOneSheetShareOneDrawCall) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "images/test/red.png"
                                                            : "images/test/blue.png");
        s->setPosition(float(20 + (i % 20) * 34), float(100 + (i / 20) * 60));
        s->setScale(3);
        scene->addChild(s);
    }
    step();
    EXPECT_EQ(director->getRenderer()->drawCallsLastFrame(), 1);
    std::vector<uint8_t> px = target->capture();
    // The rotated blue frame shows upright: blue with its green corner top left.
    Mean m = meanOf(px, target->width(), target->height(), Rect(14, 96, 8, 4));
    EXPECT_GT(m.b, 150.0);
}
