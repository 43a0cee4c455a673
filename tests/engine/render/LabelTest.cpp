// TTF labels of one line are measured when their text changes and rendered only when a
// renderer that needs their pixels first draws them. Layout depends on the measured size,
// so it must be the size the rendered pixels have.
#include "engine/render/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// The game's own text font.
const std::string kFont = std::string(GEMLORE_SOURCE_DIR) + "/assets/fonts/DejaVuSans-Bold.ttf";

// Needs geometry, draws nothing: makes labels render their pixels.
class PixelRenderer : public NullRenderer {
public:
    PixelRenderer() { _needsGeometry = true; }
};

}  // namespace

class LabelTest : public engine::test::EngineTest {};

TEST_F(LabelTest, MeasuredLineHasTheSizeOfItsRenderedPixels) {
    const char* texts[] = {"0", "Moves", "+1,250", "  spaced out  ", "Ünïcødé ÄÖ", "iiiWWW"};
    const float sizes[] = {14, 22, 46};
    const int outlines[] = {0, 2};
    PixelRenderer pixels;
    NullRenderer counting;
    for (const char* text : texts) {
        for (float size : sizes) {
            for (int outline : outlines) {
                Label* label = Label::createWithTTF(text, kFont, size);
                if (outline)
                    label->enableOutline(Color4B::BLACK, outline);
                scene->addChild(label);
                Size measured = label->getContentSize();
                ASSERT_GT(measured.width, 0) << text;

                director->setRenderer(&counting);
                step();
                EXPECT_EQ(counting.drawCallsLastFrame(), 1) << "counted without its pixels";

                LogCapture log;
                director->setRenderer(&pixels);
                step();
                director->setRenderer(nullptr);
                EXPECT_EQ(label->getContentSize(), measured)
                    << '"' << text << "\" at " << size << " px, outline " << outline;
                EXPECT_TRUE(log.lines().empty())
                    << text << ": " << (log.lines().empty() ? "" : log.lines()[0].message);
                label->removeFromParent();
            }
        }
    }
}

TEST_F(LabelTest, TextChangedBeforeItIsShownRendersTheNewText) {
    Label* label = Label::createWithTTF("1", kFont, 30);
    scene->addChild(label);
    float one = label->getContentSize().width;
    label->setString("1000");
    EXPECT_GT(label->getContentSize().width, one) << "the size follows the newest text at once";
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
    PixelRenderer pixels;
    director->setRenderer(&pixels);
    step();
    EXPECT_EQ(pixels.drawCallsLastFrame(), 0) << "an empty label draws nothing";
    label->setString("22");
    step();
    EXPECT_EQ(pixels.drawCallsLastFrame(), 1);
    director->setRenderer(nullptr);
}

namespace {

// Keeps the texture of each TTF label it draws, so a test can read the label's pixels.
class CapturingRenderer : public PixelRenderer {
public:
    void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) override {
        last = texture;
        PixelRenderer::drawQuads(texture, blend, quads, count);
    }
    Texture2D* last = nullptr;
};

// Rows of a label's pixels whose letters (red) lack their outline (blue) right beside them:
// the outline must begin within `outline` + 1 pixels left of a row's first letter pixel and
// end as far right of its last one.
std::vector<std::string> rowsWithoutOutline(Texture2D* texture, int outline, int& letterRows) {
    const std::vector<uint8_t>& px = texture->getPixels();
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    auto letter = [&](int x, int y) { return at(x, y)[3] > 160 && at(x, y)[0] > at(x, y)[2] + 80; };
    auto ring = [&](int x, int y) {
        return x >= 0 && x < w && at(x, y)[3] > 60 && at(x, y)[2] > at(x, y)[0];
    };
    std::vector<std::string> bad;
    letterRows = 0;
    for (int y = 0; y < h; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x) {
            if (letter(x, y)) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0)
            continue;
        ++letterRows;
        bool leftRing = false, rightRing = false;
        for (int d = 1; d <= outline + 1; ++d) {
            leftRing = leftRing || ring(left - d, y);
            rightRing = rightRing || ring(right + d, y);
        }
        if (!leftRing || !rightRing)
            bad.push_back("row " + std::to_string(y) + (leftRing ? "" : " left") +
                          (rightRing ? "" : " right"));
    }
    return bad;
}

}  // namespace

// The outline of every line surrounds that line's own letters by its width on both sides,
// wrapped or not, whatever the alignment, with accents above the capitals: SDL_ttf's own
// wrapping broke the wider outline font at other places and shifted it by the outline.
TEST_F(LabelTest, OutlineSurroundsTheLettersOfEveryWrappedLine) {
    const char* texts[] = {
        "Regardez le trou noir : tous les quelques tours il avale les gemmes de son bloc.",
        "ÉTÉ À L'ÎLE ÇA ÖFFNET ÜBER ÅRHUS Ÿ",
        "[Wátçh thé BLÁÇKHÕLÉ!\nÉvéry féw türñš ît šwállõwš ŵôŕđ ŵôŕđ]",
    };
    const TextHAlignment aligns[] = {TextHAlignment::Left, TextHAlignment::Center,
                                     TextHAlignment::Right};
    const int outline = 2;
    CapturingRenderer pixels;
    director->setRenderer(&pixels);
    for (const char* text : texts) {
        for (TextHAlignment align : aligns) {
            Label* label = Label::createWithTTF(text, kFont, 30, Size(360, 0), align);
            label->setTextColor(Color4B(255, 0, 0, 255));
            label->enableOutline(Color4B(0, 0, 255, 255), outline);
            scene->addChild(label);
            pixels.last = nullptr;
            step();
            ASSERT_NE(pixels.last, nullptr) << text;
            EXPECT_GT(label->getTextSize().height, 70) << text << " wraps in 360 px";
            int letterRows = 0;
            const std::vector<std::string> bad =
                rowsWithoutOutline(pixels.last, outline, letterRows);
            EXPECT_GT(letterRows, 40);
            EXPECT_TRUE(bad.empty()) << text << ", align " << int(align) << ": " << bad.size()
                                     << " rows, first " << bad.front();
            label->removeFromParent();
        }
    }
    director->setRenderer(nullptr);
}

// Chinese comes from the asset fonts the label is given, never from the system's fonts:
// with none given it is reported (once per character), with the shipped one it draws.
TEST_F(LabelTest, TextTheFontLacksIsDrawnWithTheAssetFallbackFont) {
    FileUtils::getInstance()->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    CapturingRenderer pixels;
    director->setRenderer(&pixels);
    auto inkOf = [&](Label* label) {
        scene->addChild(label);
        pixels.last = nullptr;
        step();
        int ink = 0;
        if (pixels.last) {
            const std::vector<uint8_t>& px = pixels.last->getPixels();
            for (size_t i = 3; i < px.size(); i += 4)
                ink += px[i] > 128;
        }
        label->removeFromParent();  // its texture goes with it
        return ink;
    };

    Label::setFallbackFonts({});
    LogCapture log;
    const int boxes = inkOf(Label::createWithTTF("设置", kFont, 30));
    EXPECT_EQ(log.count("U+8BBE U+7F6E"), 1) << "the missing characters are named";
    inkOf(Label::createWithTTF("设置", kFont, 30));
    inkOf(Label::createWithTTF("置设", kFont, 30));
    EXPECT_EQ(log.lines().size(), 1u) << "once";

    Label::setFallbackFonts({"fonts/DejaVuSans-Bold.ttf", "fonts/wqy-microhei-subset.ttf"});
    const int drawn = inkOf(Label::createWithTTF("设置", kFont, 30));
    EXPECT_GT(drawn, boxes + 100) << "the strokes of two characters, not two empty boxes";
    EXPECT_GT(inkOf(Label::createWithTTF("设置", "fonts/none.ttf", 30)), 100)
        << "a font that cannot be opened gives way to the fallback fonts";
    Label::setFallbackFonts({});
    director->setRenderer(nullptr);
}

// A font file that cannot be opened (a link to an uninstalled system font) is named once,
// not once per label: a screen builds hundreds of labels with the same font.
TEST_F(LabelTest, AFontThatCannotBeOpenedIsReportedOnceForAllItsLabels) {
    FileUtils::getInstance()->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    Label::setFallbackFonts({"fonts/DejaVuSans-Bold.ttf"});
    LogCapture log;
    for (const char* text : {"Play", "Shop", "Settings", "Play"}) {
        Label* label = Label::createWithTTF(text, "fonts/gone-with-its-package.ttf", 30);
        scene->addChild(label);
        EXPECT_GT(label->getContentSize().width, 0) << text << " is drawn with the fallback";
    }
    step();
    EXPECT_EQ(log.count("fonts/gone-with-its-package.ttf: font cannot be opened"), 1);
    Label::setFallbackFonts({});
}
