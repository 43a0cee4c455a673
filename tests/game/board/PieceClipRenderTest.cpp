// The piece clip, drawn for real offscreen: pieces show over floor tiles only, so a
// piece over a hole or above the top row is hidden.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "support/BoardFixture.h"

namespace {

// Builds a 16 by 16 picture in one colour, 1024 bytes in all. Full alpha keeps the colour from
// blending with what lies behind it, so the samples can be judged by simple limits.
engine::SpriteFrame* solidFrame(uint8_t r, uint8_t g, uint8_t b) {
    engine::Image image;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    image.initWithRGBA(16, 16, std::move(pixels), false);
    return engine::SpriteFrame::createWithTexture(
        engine::Texture2D::createWithImage(std::move(image)));
}

// Plain ints are used because a failed check would print uint8_t values as characters.
struct Rgb {
    int r, g, b;
};

}  // namespace

TEST(PieceClip, HidesPiecesOverHolesAndAboveTheTopRow) {
    // The board is left unbuilt so that the tile pictures can be registered first. Building it
    // looks them up by name, and they must be in the cache by then.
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
        // The picture is 16 pixels wide, so this makes it as wide as a piece: a width of 80 would
        // give a scale of 5.
        red->setScale(b.pieceSize.width / 16.0f);
        red->setPosition(b.getCellPos(at));
        b.pieceClip->addChild(red);
    }
    ASSERT_NE(dynamic_cast<engine::ClippingNode*>(b.pieceClip), nullptr);
    // The tile layer itself serves as the mask. A hole has no tile, so nothing in the clip can
    // show there, and no separate mask has to be kept in step with the floor.
    EXPECT_EQ(static_cast<engine::ClippingNode*>(b.pieceClip)->getStencil(),
              b.getLayer(BoardLayer::Tiles));

    std::unique_ptr<engine::OffscreenTarget> target = engine::OffscreenTarget::create(360, 640);
    if (!target)
        GTEST_SKIP() << "no GL ES 2 context under SDL's offscreen driver";
    const int w = target->width(), h = target->height();
    engine::Director* director = engine::Director::getInstance();
    director->step(1.0f / 60.0f);
    std::vector<uint8_t> pixels = target->capture();
    // Four bytes a pixel: 921,600 for 360 by 640. The sampler indexes without a bounds check and
    // relies on this size.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h * 4));

    // Maps a cell to its pixel. The world is 720 by 1280 with y pointing up, while the capture
    // starts at the top row, so y is flipped. At 360 by 640, world (360, 960) becomes pixel (180,
    // 160), which starts at byte 231,120.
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
    // Green tells a bare white tile from a red square. The check also shows that the tile layer is
    // still drawn as a picture while it serves as the mask.
    Rgb plainTile = sample({2, 2});
    EXPECT_GT(plainTile.g, 10) << "the bare floor tile is drawn";

    target.reset();
    // The director is a singleton that outlives this test, so the renderer is taken off it before
    // another test steps it.
    director->setRenderer(nullptr);
}
