// When the renderer makes a picture of a frame's unchanged first quads, and when it stops
// trusting one: a picture must never outlive a change of what it holds, and a run that keeps
// changing must not cost a new picture every few frames.
#include "engine/render/FramePrefixCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

using Use = FramePrefixCache::Use;
constexpr int kW = 100, kH = 200;
const Color4F kClear{0, 0, 0, 1};

class FramePrefixCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture = Texture2D::createUnfilled(4, 4);
        texture->retain();
    }
    void TearDown() override { texture->release(); }

    // A quad over [x0, x1] x [y0, y1] of the texture.
    FramePrefixCache::Quad quad(float x0, float y0, float x1, float y1, uint8_t alpha = 255) {
        FramePrefixCache::Quad q;
        q.texture = texture;
        q.opaque = alpha == 255;
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i)
            q.corners[i] = {xs[i], ys[i], alpha, alpha, alpha, alpha, xs[i] / kW, ys[i] / kH};
        return q;
    }
    // A backdrop and a translucent layer over the whole frame (two screens), then a piece.
    std::vector<FramePrefixCache::Quad> frame(float pieceX) {
        return {quad(0, 0, kW, kH), quad(0, 0, kW, kH, 128), quad(pieceX, 10, pieceX + 10, 20)};
    }

    Texture2D* texture = nullptr;
    FramePrefixCache cache;
};

}  // namespace

TEST_F(FramePrefixCacheTest, APictureIsMadeOfTheRunThatStaysAndHoldsUntilItChanges) {
    // The piece moves every frame: the backdrop and the layer are the run that stays.
    int frameNo = 0;
    FramePrefixCache::Decision d;
    for (; frameNo < 20 && d.use != Use::Make; ++frameNo) {
        d = cache.decide(frame(float(frameNo)), kW, kH, kClear);
        EXPECT_NE(d.use, Use::Picture) << "no picture before one is made";
    }
    ASSERT_EQ(d.use, Use::Make);
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(frameNo, FramePrefixCache::kFirstWait + 2)
        << "two frames to see a run, then the wait";
    cache.made(frame(float(frameNo - 1)), d.count);
    for (int i = 0; i < 10; ++i, ++frameNo) {
        d = cache.decide(frame(float(frameNo)), kW, kH, kClear);
        EXPECT_EQ(d.use, Use::Picture);
        EXPECT_EQ(d.count, 2u);
    }

    // Anything the picture holds changing, and the target, keep it from that frame; back as
    // it was, the picture is used again at once.
    struct Change {
        const char* what;
        std::vector<FramePrefixCache::Quad> quads;
        int w, h;
        Color4F clear;
    };
    std::vector<FramePrefixCache::Quad> moved = frame(0), tinted = frame(0), filtered = frame(0);
    moved[1].corners[3].x += 0.25f;
    tinted[1].corners[0].g = 127;
    filtered[0].linear = false;
    const Change changes[] = {
        {"a corner moved", moved, kW, kH, kClear},
        {"a colour", tinted, kW, kH, kClear},
        {"the texture's filtering", filtered, kW, kH, kClear},
        {"the frame's size", frame(0), kW, kH + 1, kClear},
        {"the clear colour", frame(0), kW, kH, Color4F{0, 0, 0.5f, 1}},
        {"a shorter run", {frame(0)[0]}, kW, kH, kClear},
    };
    for (const Change& c : changes) {
        FramePrefixCache fresh;
        std::vector<FramePrefixCache::Quad> f = frame(0);
        ASSERT_EQ(fresh.decide(f, kW, kH, kClear).use, Use::None);
        fresh.made(f, 2);
        ASSERT_EQ(fresh.decide(f, kW, kH, kClear).use, Use::Picture);
        EXPECT_NE(fresh.decide(c.quads, c.w, c.h, c.clear).use, Use::Picture) << c.what;
        EXPECT_EQ(fresh.decide(f, kW, kH, kClear).use, Use::Picture) << c.what;
    }
    // Missed frame after frame, it is let go.
    for (int i = 0; i < FramePrefixCache::kMissesKept; ++i)
        cache.decide(moved, kW, kH, kClear);
    EXPECT_EQ(cache.pictureCount(), 0u);
}

TEST_F(FramePrefixCacheTest, NoPictureOfLittleAndLongerWaitsAfterPicturesThatDidNotLast) {
    // A backdrop alone, a screen and no more, is not worth a picture however long it stays.
    std::vector<FramePrefixCache::Quad> little = {quad(0, 0, kW, kH), quad(5, 5, 15, 15, 128)};
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(cache.decide(little, kW, kH, kClear).use, Use::None) << i;

    // The layer fades a step every 12 frames: each picture lasts a few frames, so each next
    // one waits twice as long, until the wait is longer than the fade's steps and no more
    // pictures are made; one that lasts brings the first wait back.
    int made = 0, frameNo = 0;
    uint8_t alpha = 128;
    auto run = [&](int frames, int stepEvery) {
        for (int i = 0; i < frames; ++i, ++frameNo) {
            std::vector<FramePrefixCache::Quad> f = frame(0);
            if (stepEvery && frameNo % stepEvery == 0)
                alpha = uint8_t(alpha + 1);  // back to a value only after 256 steps
            for (auto& corner : f[1].corners)
                corner.a = alpha;
            const FramePrefixCache::Decision d = cache.decide(f, kW, kH, kClear);
            if (d.use == Use::Make) {
                cache.made(f, d.count);
                ++made;
            }
        }
    };
    run(2000, 12);
    EXPECT_GT(cache.wait(), 12);
    EXPECT_LE(made, 3) << "in 2,000 frames";
    run(FramePrefixCache::kLongestWait + FramePrefixCache::kLasting + 10, 0);
    ASSERT_GT(cache.pictureCount(), 0u) << "the fade stopped: a picture that lasts";
    run(FramePrefixCache::kMissesKept, 1);  // the fade again, until that picture goes
    EXPECT_EQ(cache.wait(), FramePrefixCache::kFirstWait);
}
