/*
 * Checks how sheets, frames and textures are loaded and shared, from plist text down to stored
 * pixels, without drawing anything. Sheets are read into the frame cache, whose frames point into
 * textures, and the tests follow that path through good, rotated, premultiplied and broken input.
 * The caches are singletons, so the tests that load files open with a FixtureScope, which sets the
 * search path and empties the caches on exit. Pixel checks index RGBA bytes row by row, four to a
 * texel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/render/Plist.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/SpriteFrameCache.h"
#include "support/TempDir.h"

using namespace engine;

TEST(RenderSpriteSheet, LoadsPlainAndRotatedFramesWithTheirGeometry) {
    FixtureScope scope;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist"));
    EXPECT_EQ(cache->getFrameCount(), 2u);

    SpriteFrame* red = cache->getSpriteFrameByName("images/test/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->isRotated());
    EXPECT_EQ(red->getRect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(red->getOffset(), Vec2(1, -1));
    EXPECT_EQ(red->getOriginalSize(), Size(10, 10));
    EXPECT_EQ(red->getTexture()->getPixelsWide(), 16);

    SpriteFrame* blue = cache->getSpriteFrameByName("images/test/blue.png");
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE(blue->isRotated());
    EXPECT_EQ(blue->getRect().size, Size(6, 4)) << "a rotated frame keeps the picture's own size";
    EXPECT_EQ(blue->getTexture(), red->getTexture()) << "frames of one sheet share its texture";

    // The rotated picture's top-left corner lies at the top-right of its place in the texture
    // (x 8..12, y 0..6 of a 16 × 8 texture); the fixture has a green texel there.
    Vec2 bl, br, tl, tr;
    // The 6 × 4 picture is stored turned, taking 4 texels across and 6 down. Its top edge
    // therefore runs down the right side of that area: tl and tr share u = 12/16 while v goes from
    // 0 to 6/8.
    blue->getCornerUVs(bl, br, tl, tr);
    EXPECT_EQ(tl, Vec2(12.0f / 16, 0.0f));
    EXPECT_EQ(tr, Vec2(12.0f / 16, 6.0f / 8));
    EXPECT_EQ(bl, Vec2(8.0f / 16, 0.0f));
    EXPECT_EQ(br, Vec2(8.0f / 16, 6.0f / 8));
    const auto& px = blue->getTexture()->getPixels();
    // Column 11 is the last one inside x 8..12, so this is the texel next to the tl corner in the
    // top row. Its green is 255 and its blue 0, which a wrong turn of the corners would not match.
    size_t greenTexel = (0 * 16 + 11) * 4;
    EXPECT_EQ(px[greenTexel + 1], 255);
    EXPECT_EQ(px[greenTexel + 2], 0);
}

TEST(RenderSpriteSheet, MissingFrameFallsBackToTheImageFileOfThatPath) {
    FixtureScope scope;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* f = cache->findFrame("images/white.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getOriginalSize(), Size(4, 4));
    // Capturing starts after the successful lookup, so the single line counted belongs to the
    // missing image.
    LogCapture log;
    EXPECT_EQ(cache->findFrame("images/nothing.png"), nullptr);
    EXPECT_EQ(log.count("images/nothing.png"), 1);
}

TEST(RenderSpriteSheet, BadSheetsAreLoggedOnceAndAddNothing) {
    FixtureScope scope;
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->addSearchPath(dir.path());
    // The head leaves the frames dictionary open for a case to add entries. The meta part closes
    // it and stops inside the texture name, so each case that uses it supplies the name and the
    // closing tags.
    const char* head = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    const char* meta =
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>";
    // A sheet whose XML, frame list or texture is unusable fails as a whole (loads is false). A
    // bad rect costs just that frame, and the sheet still loads. For b.png, {{2,2},{4,4}} reaches
    // 6 in a texture 4 texels wide.
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
        bool loads;
    } cases[] = {
        {"trunc.plist", "<plist><dict><key>frames</key><dict>", "XML error", false},
        {"noframes.plist", "<plist><dict><key>x</key><string>1</string></dict></plist>",
         "no \"frames\"", false},
        {"notex.plist", std::string(head) + meta + "absent.png</string></dict></dict></plist>",
         "cannot be loaded", false},
        {"badrect.plist",
         std::string(head) +
             "<key>a.png</key><dict><key>frame</key><string>{{0,0},{oops}}</string></dict>" + meta +
             "white.png</string></dict></dict></plist>",
         "frame \"a.png\" has no readable \"frame\" rect", true},
        {"outside.plist",
         std::string(head) +
             "<key>b.png</key><dict><key>frame</key><string>{{2,2},{4,4}}</string></dict>" + meta +
             "white.png</string></dict></dict></plist>",
         "lies outside its texture", true},
    };
    ASSERT_TRUE(fu->writeStringToFile("", dir.path() + "keep"));
    std::filesystem::copy_file(fixtureDir() + "images/white.png", dir.path() + "white.png");
    for (const Case& c : cases) {
        ASSERT_TRUE(fu->writeStringToFile(c.text, dir.path() + c.name));
        // A new capture for each case keeps the count of one line apart from earlier cases.
        LogCapture log;
        EXPECT_EQ(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.name), c.loads)
            << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name << " should give exactly one log line";
        EXPECT_TRUE(log.contains(c.name)) << "the line names the file: " << log.lines()[0].message;
        EXPECT_TRUE(log.contains(c.problem)) << log.lines()[0].message;
    }
    // Checked after all the cases, so the sheets that did load must have added no frame either.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getFrameCount(), 0u);
}

TEST(RenderSpriteSheet, SheetsNamingOneAtlasShareItAndAPremultipliedOneIsTakenAsItIs) {
    FixtureScope scope;
    TempDir dir;
    FileUtils::getInstance()->addSearchPath(dir.path(), true);
    ASSERT_TRUE(writeLightAtlas(dir.path()));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("solid.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("light.plist"));
    SpriteFrame* solid = cache->getSpriteFrameByName("solid.png");
    SpriteFrame* light = cache->getSpriteFrameByName("light.png");
    ASSERT_TRUE(solid && light);
    EXPECT_EQ(solid->getTexture(), light->getTexture()) << "two sheets of one atlas, one texture";
    const auto& px = light->getTexture()->getPixels();
    // Texel 5 of the top row lies in the right half of the 8-wide atlas, where green is 255 and
    // alpha 0. Premultiplying again on load would turn that green into 0 and the light would
    // vanish.
    size_t texel = 5 * 4;
    EXPECT_EQ(px[texel + 1], 255) << "a light texel keeps its colour although its alpha is zero";
    EXPECT_EQ(px[texel + 3], 0);
}

// Spaces, signs and fractions are accepted, but the number of values must fit the type exactly:
// one or three are refused for a size, and so is text that is not a number.
TEST(RenderPlist, ReadsPointSizeAndRectTexts) {
    Rect r;
    EXPECT_TRUE(parsePlistRect("{{1, 2}, {30.5, 4}}", r));
    EXPECT_EQ(r, Rect(1, 2, 30.5f, 4));
    Vec2 p;
    EXPECT_TRUE(parsePlistPoint("{-3,4.25}", p));
    EXPECT_EQ(p, Vec2(-3, 4.25f));
    Size s;
    EXPECT_FALSE(parsePlistSize("{1}", s));
    EXPECT_FALSE(parsePlistSize("{1,2,3}", s));
    EXPECT_FALSE(parsePlistRect("{{a,b},{c,d}}", r));
}

TEST(RenderTextureCache, UnusedTexturesAreDroppedAndBrokenImagesLogged) {
    FixtureScope scope;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* kept = cache->addImage("images/white.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(cache->addImage("images/white.png"), kept) << "one texture per file";
    ASSERT_NE(cache->addImage("images/half.png"), nullptr);
    // References waiting in the autorelease pool would count as uses. With the pool emptied first,
    // the retain below is what sets white.png apart from half.png, and the cache itself keeps the
    // pointer valid in between.
    AutoreleasePool::getInstance().clear();
    kept->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("images/white.png"), kept);
    EXPECT_EQ(cache->getTextureForKey("images/half.png"), nullptr);
    // Balances the retain above, once the checks that need the texture are done.
    kept->release();

    LogCapture log;
    EXPECT_EQ(cache->addImage("images/broken.png"), nullptr);
    EXPECT_EQ(log.count("images/broken.png"), 1);
}

TEST(RenderImage, PremultipliesOnLoad) {
    FixtureScope scope;
    Image image;
    ASSERT_TRUE(image.initWithFile("images/half.png"));
    const auto& px = image.getPixels();
    EXPECT_EQ(px[1], 255) << "opaque texel keeps its colour";
    // Texel 5 of the top row is in the transparent right half of the 8-wide picture. Its colour is
    // multiplied by alpha 0, unlike the atlas marked premultiplied, whose colours are kept.
    size_t clear = 5 * 4;
    EXPECT_EQ(px[clear + 1], 0) << "a transparent texel's colour becomes zero";
    EXPECT_EQ(px[clear + 3], 0);
}
