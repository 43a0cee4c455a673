// Test helpers for the render, ui and layout tests: the fixture folder as the one search
// path, and fresh caches for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Base64 (RFC 4648), as particle editors embed textures.
inline std::string base64(const std::vector<uint8_t>& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        unsigned v = unsigned(in[i]) << 16;
        if (i + 1 < in.size())
            v |= unsigned(in[i + 1]) << 8;
        if (i + 2 < in.size())
            v |= in[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < in.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Writes a particle file whose texture is `picture`, embedded as base64.
inline void writeParticleFile(const std::string& path, const std::vector<uint8_t>& picture) {
    std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                           "<key>maxParticles</key><real>5</real>"
                           "<key>particleLifespan</key><real>1</real>"
                           "<key>textureImageData</key><string>"
                        << base64(picture) << "</string></dict></plist>";
}

inline std::string fixtureDir() {
    return std::string(GEMLORE_TEST_DIR) + "/engine/fixtures/";
}

// Points FileUtils at the fixtures; drops every cached texture, frame and font on exit.
struct FixtureScope {
    FixtureScope() { engine::FileUtils::getInstance()->setSearchPaths({fixtureDir()}); }
    ~FixtureScope() {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::BMFont::purgeCache();
        engine::FileUtils::destroyInstance();
    }
};

// An engine test that draws for real: a 360 × 640 offscreen GL ES 2 target, and the test is
// skipped where SDL's offscreen driver opens no such context.
class OffscreenGLTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        target = engine::OffscreenTarget::create(360, 640);
        if (!target)
            GTEST_SKIP() << "no GL ES 2 context under SDL's offscreen driver";
    }
    void TearDown() override {
        target.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<engine::OffscreenTarget> target;
};

// Writes into `dir` an 8 × 4 atlas stored premultiplied ("atlas.png": left half opaque red,
// right half green light with zero alpha) and two sheets naming it: "solid.plist" with the
// frame "solid.png" and "light.plist" with "light.png", each 4 × 4.
inline bool writeLightAtlas(const std::string& dir) {
    std::vector<uint8_t> px(8 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &px[size_t(y * 8 + x) * 4];
            bool light = x >= 4;
            p[0] = light ? 0 : 255;
            p[1] = light ? 255 : 0;
            p[2] = 0;
            p[3] = light ? 0 : 255;
        }
    }
    if (!engine::Image::savePNG(dir + "atlas.png", 8, 4, px.data()))
        return false;
    auto sheet = [](const char* frame, int x) {
        return std::string("<plist version=\"1.0\"><dict><key>frames</key><dict><key>") + frame +
               "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
               ",0},{4,4}}</string></dict></dict><key>metadata</key><dict><key>format</key>"
               "<integer>2</integer><key>premultiplyAlpha</key><true/>"
               "<key>textureFileName</key><string>atlas.png</string></dict></dict></plist>";
    };
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    return fu->writeStringToFile(sheet("solid.png", 0), dir + "solid.plist") &&
           fu->writeStringToFile(sheet("light.png", 4), dir + "light.plist");
}
