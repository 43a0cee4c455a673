// TTF labels of one line are measured when their text changes and rendered only when a
// renderer that needs their pixels first draws them. Layout depends on the measured size,
// so it must be the size the rendered pixels have.
#include "engine/render/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"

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
