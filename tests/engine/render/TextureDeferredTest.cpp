// Deferred textures: the sprite sheets are registered at start-up with their size only and
// decoded later (on the main thread or the cache's decoding thread), so these tests check
// that the later pixels are the real ones, that the cache's queue of textures to decode
// survives textures being dropped and the thread being stopped, and that files broken in
// their header or in their body end in one log line and a safe texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Ref.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Polls `done` until it holds or 10 s have passed: the decoding thread's pace is its own.
template <typename Done>
void waitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(RenderTextureDeferred, SheetKnowsItsSizeAtOnceAndDecodesTheSamePixelsLater) {
    FixtureScope scope;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey("images/sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded()) << "loading a sheet reads only its texture's size";
    EXPECT_EQ(texture->getPixelsWide(), 16);
    EXPECT_EQ(texture->getPixelsHigh(), 8);

    Image eager;
    ASSERT_TRUE(eager.initWithFile("images/sheet.png"));
    EXPECT_EQ(texture->getPixels(), eager.getPixels()) << "first use decodes the file's pixels";
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(TextureCache::getInstance()->addImage("images/sheet.png"), texture)
        << "a deferred texture is the one texture of its file";
}

TEST(RenderTextureDeferred, QueueDecodesOldestFirstAndForgetsDroppedTextures) {
    FixtureScope scope;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* white = cache->addImageDeferred("images/white.png");
    Texture2D* half = cache->addImageDeferred("images/half.png");
    Texture2D* sheet = cache->addImageDeferred("images/sheet.png");
    ASSERT_TRUE(white && half && sheet);
    EXPECT_EQ(cache->addImageDeferred("images/white.png"), white);
    EXPECT_EQ(cache->getDeferredCount(), 3u);

    EXPECT_EQ(cache->decodeDeferred(0.0, false), 2u) << "a zero budget still decodes one";
    EXPECT_TRUE(white->isDecoded());
    EXPECT_FALSE(half->isDecoded());

    // The half texture is dropped while queued: the queue must not touch it again.
    sheet->retain();
    AutoreleasePool::getInstance().clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("images/half.png"), nullptr);
    EXPECT_EQ(cache->getDeferredCount(), 1u);
    EXPECT_FALSE(sheet->isDecoded());
    cache->decodeAllDeferred();
    EXPECT_TRUE(sheet->isDecoded());
    EXPECT_EQ(cache->getDeferredCount(), 0u);
    sheet->release();
}

TEST(RenderTextureDeferred, BrokenFilesGiveOneLineAndASafeTexture) {
    FixtureScope scope;
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->addSearchPath(dir.path());
    // A real PNG signature and header (4 × 4) followed by a body that is not image data.
    std::vector<std::uint8_t> header = fu->getDataFromFile("images/white.png");
    ASSERT_GT(header.size(), 33u);
    header.resize(33);
    const std::string garbage = "this is not compressed image data";
    header.insert(header.end(), garbage.begin(), garbage.end());
    ASSERT_TRUE(fu->writeDataToFile(header, dir.path() + "body.png"));
    ASSERT_TRUE(fu->writeStringToFile("plain text", dir.path() + "text.png"));
    std::vector<std::uint8_t> huge(header.begin(), header.begin() + 33);
    for (size_t at : {16u, 20u})  // 30000 x 30000
        huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0x75, huge[at + 3] = 0x30;
    ASSERT_TRUE(fu->writeDataToFile(huge, dir.path() + "huge.png"));

    struct Case {
        const char* file;
        const char* problem;
    } refused[] = {
        {"images/broken.png", "unreadable PNG"},  // signature, then no IHDR: decoded at once
        {"absent.png", "missing"},
        {"text.png", "not a PNG picture"},  // decoded at once, and that fails
        {"huge.png", "too large: declares 30000x30000 pixels, more than 4096 on a side"},
    };
    for (const Case& c : refused) {
        LogCapture log;
        EXPECT_EQ(TextureCache::getInstance()->addImageDeferred(c.file), nullptr) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file << " should give exactly one log line";
        EXPECT_TRUE(log.contains(c.file)) << log.lines()[0].message;
        EXPECT_TRUE(log.contains(c.problem)) << log.lines()[0].message;
    }

    Texture2D* body = TextureCache::getInstance()->addImageDeferred("body.png");
    ASSERT_NE(body, nullptr) << "its header is sound, so its size is known";
    LogCapture log;
    const std::vector<std::uint8_t>& pixels = body->getPixels();
    EXPECT_EQ(log.count("body.png"), 1) << "the failed decode names the file once";
    ASSERT_EQ(pixels.size(), 4u * 4u * 4u) << "the texture keeps its size";
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 0; }))
        << "and shows nothing instead of garbage";
    body->getPixels();
    EXPECT_EQ(log.count("body.png"), 1) << "no second attempt, no second line";
}

TEST(RenderTextureDeferred, DecodingThreadDeliversTheSamePixelsAndStopsCleanly) {
    FixtureScope scope;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* before = cache->addImageDeferred("images/sheet.png");  // queued at the start
    cache->startDecodeThread();
    Texture2D* asked = cache->addImageDeferred("images/half.png");
    ASSERT_TRUE(before && asked);
    // Before decodeAllAhead the thread decodes only what a sprite asked for.
    cache->prioritize(asked);
    waitFor([&] { return !asked->isOnDecodingThread(); });
    EXPECT_FALSE(asked->isOnDecodingThread()) << "the texture asked for is decoded at once";
    EXPECT_TRUE(before->isOnDecodingThread()) << "the others wait for decodeAllAhead";

    cache->decodeAllAhead();
    waitFor([&] { return cache->decodeDeferred(1.0, false) == 0; });
    EXPECT_EQ(cache->getDeferredCount(), 0u)
        << "then the thread decodes what was queued before and after it started";
    for (const char* file : {"images/sheet.png", "images/half.png"}) {
        Image eager;
        ASSERT_TRUE(eager.initWithFile(file));
        EXPECT_EQ(cache->getTextureForKey(file)->getPixels(), eager.getPixels()) << file;
    }

    // Stopped with work queued or in hand: what the thread did not finish is decoded on the
    // main thread, nothing is lost and nothing waits forever.
    cache->removeAllTextures();
    for (const char* file : {"images/sheet.png", "images/half.png", "images/white.png"})
        ASSERT_NE(cache->addImageDeferred(file), nullptr);
    cache->stopDecodeThread();
    cache->decodeAllDeferred();
    EXPECT_EQ(cache->getDeferredCount(), 0u);
    Image eager;
    ASSERT_TRUE(eager.initWithFile("images/white.png"));
    EXPECT_EQ(cache->getTextureForKey("images/white.png")->getPixels(), eager.getPixels());
}

TEST(RenderTextureDeferred, DecodingAheadWaitsWhileItsPixelsAreNotTaken) {
    FixtureScope scope;
    TextureCache* cache = TextureCache::getInstance();
    const char* files[] = {"images/sheet.png", "images/half.png", "images/white.png"};
    std::vector<Texture2D*> textures;
    for (const char* file : files)
        textures.push_back(cache->addImageDeferred(file));
    cache->setAheadBytes(1);  // any delivered picture fills the allowance
    cache->startDecodeThread();
    cache->decodeAllAhead();
    auto onThread = [&] {
        return std::count_if(textures.begin(), textures.end(),
                             [](Texture2D* t) { return t->isOnDecodingThread(); });
    };
    waitFor([&] { return onThread() < 3; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(onThread(), 2) << "one picture delivered, and the thread waits until it is taken";

    // Each call takes what is ready, which lets the thread decode the next one.
    waitFor([&] { return cache->decodeDeferred(1.0, false) == 0; });
    EXPECT_EQ(cache->getDeferredCount(), 0u);
    cache->stopDecodeThread();
}

// The web page's second package arrives after start-up: a sheet whose picture, and a picture
// of its own, are listed with their sizes but not there yet. Both are made at their listed
// size without a log line, wait in the queue (a zero budget decodes none of them, loading
// "everything" leaves them), and decode their real pixels once the files have arrived.
TEST(RenderTextureDeferred, PicturesStillToArriveWaitAtTheirSizeAndDecodeOnceThere) {
    FixtureScope scope;
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->addSearchPath(dir.path());
    std::string sheet = fu->getStringFromFile("images/sheet.plist");
    const std::string from = "<string>sheet.png</string>";
    ASSERT_NE(sheet.find(from), std::string::npos);
    sheet.replace(sheet.find(from), from.size(), "<string>late-atlas.png</string>");
    ASSERT_TRUE(fu->writeStringToFile(sheet, dir.path() + "images/late.plist"));
    LateAssets* late = LateAssets::getInstance();
    late->parse("# comment\nimages/late-atlas.png\t16\t8\nlate-picture.png\t4\t4\n", "manifest");
    ASSERT_EQ(late->pendingCount(), 2u);

    LogCapture log;
    TextureCache* cache = TextureCache::getInstance();
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/late.plist"));
    Texture2D* atlas = cache->getTextureForKey("images/late-atlas.png");
    Texture2D* picture = cache->addImage("late-picture.png");
    ASSERT_TRUE(atlas && picture);
    EXPECT_EQ(atlas->getPixelsWide(), 16);
    EXPECT_EQ(picture->getPixelsHigh(), 4);
    EXPECT_TRUE(atlas->isWaitingForFile());
    EXPECT_TRUE(picture->getPixels().empty()) << "no pixels to be had yet";
    EXPECT_EQ(cache->decodeDeferred(0.0, false), 2u) << "both wait for their files";
    cache->decodeAllDeferred();
    EXPECT_EQ(cache->getDeferredCount(), 2u);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;

    fu->writeDataToFile(fu->getDataFromFile("images/sheet.png"),
                        dir.path() + "images/late-atlas.png");
    fu->writeDataToFile(fu->getDataFromFile("images/white.png"), dir.path() + "late-picture.png");
    late->arrived();
    EXPECT_FALSE(late->hasPending());
    EXPECT_EQ(cache->decodeDeferred(1.0, false), 0u);
    Image eager;
    ASSERT_TRUE(eager.initWithFile("images/sheet.png"));
    EXPECT_EQ(atlas->getPixels(), eager.getPixels());
    ASSERT_TRUE(eager.initWithFile("images/white.png"));
    EXPECT_EQ(picture->getPixels(), eager.getPixels());
    LateAssets::destroyInstance();
}

TEST(LateAssetsManifest, MalformedLinesAreNamedAndLeftOut) {
    LogCapture log;
    LateAssets* late = LateAssets::getInstance();
    late->parse("a b.png\t4\t4\r\nb.png\nc.png\t0\t4\nd.png\t4\t4\t4\n/abs.mp3\ne f.mp3\n\n",
                "list");
    EXPECT_EQ(late->pendingCount(), 2u);
    EXPECT_TRUE(late->isPending("a b.png")) << "names may hold spaces";
    EXPECT_TRUE(late->isPending("e f.mp3"));
    EXPECT_EQ(log.lines().size(), 4u) << "b, c, d and the absolute name";
    EXPECT_TRUE(log.contains("list:2"));
    int w = 0, h = 0;
    EXPECT_FALSE(late->pendingPngSize("e f.mp3", w, h));
    LateAssets::destroyInstance();
}
