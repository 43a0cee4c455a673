// Particle files state their blend as GL factor numbers for straight colours (as particle
// editors write them). Every pair the editors offer must be drawn as the file states it,
// over the premultiplied pictures the engine draws.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// One particle of plain colour (r, g, b, a), 400 pixels wide, that stands still.
std::string particleFile(int src, int dst, float r, float g, float b, float a) {
    std::string colour;
    for (const char* end : {"start", "finish"}) {
        colour += std::string("<key>") + end + "ColorRed</key><real>" + std::to_string(r) +
                  "</real><key>" + end + "ColorGreen</key><real>" + std::to_string(g) +
                  "</real><key>" + end + "ColorBlue</key><real>" + std::to_string(b) +
                  "</real><key>" + end + "ColorAlpha</key><real>" + std::to_string(a) + "</real>";
    }
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>1</real><key>particleLifespan</key><real>1</real>"
           "<key>duration</key><real>-1</real>"
           "<key>startParticleSize</key><real>400</real>"
           "<key>finishParticleSize</key><real>400</real>" +
           colour + "<key>blendFuncSource</key><integer>" + std::to_string(src) +
           "</integer><key>blendFuncDestination</key><integer>" + std::to_string(dst) +
           "</integer></dict></plist>";
}

TEST(BlendModeForFile, UsualPairsAreTheEnginesOwnBlendsAndTheRestDrawStraight) {
    struct Case {
        int src, dst;
        BlendMode expected;
    };
    const Case cases[] = {
        {770, 771, BlendMode::Normal},          // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
        {1, 771, BlendMode::Normal},            // ONE, ONE_MINUS_SRC_ALPHA
        {770, 1, BlendMode::Additive},          // SRC_ALPHA, ONE
        {1, 1, BlendMode::Additive},            // ONE, ONE
        {770, 772, BlendMode{1, 772, false}},   // SRC_ALPHA, DST_ALPHA
        {770, 769, BlendMode{770, 769, true}},  // reads the source colour
        {774, 0, BlendMode{774, 0, true}},      // DST_COLOR, ZERO: multiply
        {775, 1, BlendMode{775, 1, true}},      // ONE_MINUS_DST_COLOR, ONE: screen
        {0x308, 1, BlendMode{0x308, 1, true}},  // SRC_ALPHA_SATURATE, ONE
    };
    for (const Case& c : cases) {
        BlendMode m;
        EXPECT_TRUE(BlendMode::forFile(c.src, c.dst, m)) << c.src << " / " << c.dst;
        EXPECT_EQ(m, c.expected) << c.src << " / " << c.dst;
    }
    for (auto [src, dst] : {std::pair{3, 771}, {770, 0x308}, {770, 0x8001}, {-1, 1}}) {
        BlendMode m = BlendMode::Additive;
        EXPECT_FALSE(BlendMode::forFile(src, dst, m)) << src << " / " << dst;
        EXPECT_EQ(m, BlendMode::Normal);
    }
}

class ParticleBlendFile : public engine::test::EngineTest {};

TEST_F(ParticleBlendFile, UnknownFactorsAreDrawnNormallyWithALogLineNamingTheFile) {
    TempDir dir;
    const std::string path = dir.path() + "odd.plist";
    std::ofstream(path) << particleFile(770, 12345, 1, 1, 1, 1);
    LogCapture log;
    ParticleSystem* p = ParticleSystem::create(path);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getConfig().blend, BlendMode::Normal);
    EXPECT_TRUE(log.contains("odd.plist: blend factors 770 / 12345"));
}

class ParticleBlend : public OffscreenGLTest {
protected:
    FixtureScope fixtures;
};

}  // namespace

// Source (1, 0.5, 0, alpha 0.5) over mid grey (0.5), by the GL blend equation with straight
// colours; a source factor of ONE takes the colour premultiplied (the editors' convention
// for premultiplied pictures), so (1, 771) is the normal blend and (1, 1) adds it.
TEST_F(ParticleBlend, EveryPairIsDrawnAsTheFileStatesIt) {
    struct Case {
        int src, dst;
        float r, g, b;
    };
    const Case cases[] = {
        {770, 771, 0.75f, 0.5f, 0.25f},  // normal
        {770, 1, 1.0f, 0.75f, 0.5f},     // additive
        {770, 772, 1.0f, 0.75f, 0.5f},   // SRC_ALPHA, DST_ALPHA brightens (opaque screen)
        {770, 769, 0.5f, 0.5f, 0.5f},    // S·a + D·(1 − S)
        {774, 0, 0.5f, 0.25f, 0.0f},     // DST_COLOR, ZERO: multiply
        {0, 768, 0.5f, 0.25f, 0.0f},     // ZERO, SRC_COLOR: multiply
        {775, 1, 1.0f, 0.75f, 0.5f},     // ONE_MINUS_DST_COLOR, ONE: screen
        {772, 0, 1.0f, 0.5f, 0.0f},      // DST_ALPHA, ZERO: the colour alone
        {1, 771, 0.75f, 0.5f, 0.25f},    // premultiplied over
        {1, 1, 1.0f, 0.75f, 0.5f},       // premultiplied add
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + " / " + std::to_string(c.dst));
        const std::string path = dir.path() + "blend" + std::to_string(n++) + ".plist";
        std::ofstream(path) << particleFile(c.src, c.dst, 1.0f, 0.5f, 0.0f, 0.5f);
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
        ParticleSystem* p = ParticleSystem::create(path);
        ASSERT_NE(p, nullptr);
        p->setPosition(360, 640);
        scene->addChild(p);
        step(1.0f / 60.0f, 62);  // one particle is out after a second
        ASSERT_EQ(p->getParticleCount(), 1);
        std::vector<uint8_t> px = target->capture();
        const int w = target->width(), h = target->height();
        const uint8_t* centre = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
        EXPECT_NEAR(centre[0], c.r * 255, 5);
        EXPECT_NEAR(centre[1], c.g * 255, 5);
        EXPECT_NEAR(centre[2], c.b * 255, 5);
    }
}
