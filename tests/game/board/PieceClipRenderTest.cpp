// The piece clip, drawn for real offscreen: pieces show over floor tiles only, so a
// piece over a hole or above the top row is hidden.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/GLES2Renderer.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/BoardFixture.h"

namespace {

engine::SpriteFrame* solidFrame(uint8_t r, uint8_t g, uint8_t b) {
    engine::Image image;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    image.initWithRGBA(16, 16, std::move(pixels), false);
    return engine::SpriteFrame::createWithTexture(
        engine::Texture2D::createWithImage(std::move(image)));
}

struct Rgb {
    int r, g, b;
};

}  // namespace

TEST(PieceClip, HidesPiecesOverHolesAndAboveTheTopRow) {
    engine::SdlWindow::useOffscreenDriver();
    engine::WindowConfig config;
    config.width = 360;
    config.height = 640;
    config.hidden = true;
    config.resizable = false;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::create(config);
    if (!window)
        GTEST_SKIP() << "no offscreen GL ES 2 context on this machine";
    std::unique_ptr<engine::GLES2Renderer> renderer = engine::GLES2Renderer::create();
    if (!renderer)
        GTEST_SKIP() << "no GL ES 2 renderer on this machine";

    BoardFixture f({". . .", ". # .", ". . ."},
                   BoardOptions().withColors(0).withoutArt().unbuilt());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFrame(solidFrame(255, 255, 255), "images/board/tile1.png");
    frames->addSpriteFrame(solidFrame(255, 255, 255), "images/board/tile2.png");
    frames->addSpriteFrame(solidFrame(255, 0, 0), "test/red.png");
    Board& b = f.buildBoard();

    // Red squares in the piece clip: on a tile, over the hole, above the top row.
    const pro::IntVec2 spots[] = {{0, 0}, {1, 1}, {-1, 1}};
    for (const pro::IntVec2& at : spots) {
        engine::Sprite* red = engine::Sprite::createWithSpriteFrameName("test/red.png");
        red->setScale(b.pieceSize.width / 16.0f);
        red->setPosition(b.getCellPos(at));
        b.pieceClip->addChild(red);
    }
    ASSERT_NE(dynamic_cast<engine::ClippingNode*>(b.pieceClip), nullptr);
    EXPECT_EQ(static_cast<engine::ClippingNode*>(b.pieceClip)->getStencil(),
              b.getLayer(BoardLayer::Tiles));

    int w = 0, h = 0;
    window->getDrawableSize(w, h);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    director->setRenderer(renderer.get());
    director->step(1.0f / 60.0f);
    std::vector<uint8_t> pixels = renderer->readPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 4));

    auto sample = [&](const pro::IntVec2& cell) {
        engine::Vec2 local = b.getCellPos(cell);
        engine::Vec2 world = b.convertToWorldSpace(local);
        int px = static_cast<int>(world.x * w / 720.0f);
        int py = static_cast<int>((1280.0f - world.y) * h / 1280.0f);
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * w + px) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    Rgb onTile = sample({0, 0});
    EXPECT_GT(onTile.r, 200) << "a piece on the floor shows";
    EXPECT_LT(onTile.g, 60);
    Rgb overHole = sample({1, 1});
    EXPECT_LT(overHole.r, 60) << "a piece over a hole is clipped away";
    Rgb aboveTop = sample({-1, 1});
    EXPECT_LT(aboveTop.r, 60) << "a piece above the top row is clipped away";
    Rgb plainTile = sample({2, 2});
    EXPECT_GT(plainTile.g, 10) << "the bare floor tile is drawn";

    director->setRenderer(nullptr);
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
}
