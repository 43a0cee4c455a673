/*
 * Fills the top bar of the real in-level layout from a small level and checks its labels, target
 * marks, score meter and stars. The bar keeps a pointer to the level: it reads the moves from it
 * when asked to refresh, and writes the target's icon position back into it. Score and target
 * updates are passed in as arguments. Sounds go to a silent audio backend that records calls, so
 * the tests can count them.
 */
#include "game/scenes/TargetBar.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NullAudio.h"
#include "engine/render/Sprite.h"
#include "game/dialogs/DialogUi.h"
#include "game/level/Level.h"
#include "game/scenes/ScaledLayer.h"

namespace {

// The in-level layout's top bar filled for a small level: star scores 1000, 2000, 3000.
class TargetBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        audio = engine::AudioEngine::getInstance()->useNullAudio();
        root = engine::LayoutLoader::createNode("scene/GameScene.csb");
        ASSERT_TRUE(root);
        // The test holds its own reference to the layout, which TearDown gives back before the
        // director is destroyed. TearDown runs even when an assertion in SetUp fails, hence its
        // null check.
        root->retain();
        top = pro::ui::find(root, "top");
        ASSERT_TRUE(top);
        level.scores[0] = 1000;
        level.scores[1] = 2000;
        level.scores[2] = 3000;
        level.remainMove = 25;
        level.targetCount = 1;
        level.targets[0] = {1, 12, 12};
        ASSERT_TRUE(bar.initWithLevel(&level, top));
    }
    void TearDown() override {
        if (root)
            root->release();
        pro::ScaledLayer::resetValues();
        engine::Director::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    // The total covers the whole test, as the recorded calls are not cleared between score
    // updates.
    int starSounds() const {
        return audio->count("playEffect", "sounds/Game_Star_1.mp3") +
               audio->count("playEffect", "sounds/Game_Star_2.mp3") +
               audio->count("playEffect", "sounds/Game_Star_3.mp3");
    }

    engine::NullAudio* audio = nullptr;
    engine::Node* root = nullptr;
    engine::Node* top = nullptr;
    // Declared before the bar and so destroyed after it, which keeps the pointer given to
    // initWithLevel valid for the bar's whole life.
    Level level;
    TargetBar bar;
};

TEST_F(TargetBarTest, ShowsMovesTargetsAndWritesTheIconPosition) {
    EXPECT_EQ(pro::ui::getText(bar.getMoveLabel()), "25");
    EXPECT_EQ(pro::ui::getText(bar.getTargetCount(0)), "12");
    EXPECT_FALSE(bar.getTargetCheck(0)->isVisible());
    EXPECT_FALSE(pro::ui::find(top, "target2")->isVisible()) << "one target hides the second";
    engine::Node* icon = pro::ui::findPath(top, "target1/icon");
    // A node's position is relative to its parent, so the parent does the conversion to world
    // space.
    const engine::Vec2 p = icon->getParent()->convertToWorldSpace(icon->getPosition());
    EXPECT_FLOAT_EQ(level.targetIconPositions[0].x, p.x);
    EXPECT_FLOAT_EQ(level.targetIconPositions[0].y, p.y);
    EXPECT_GT(p.y, 1000.0f) << "the icon sits in the top bar";

    bar.updateTarget(0, 3);
    EXPECT_EQ(pro::ui::getText(bar.getTargetCount(0)), "3");
    bar.updateTarget(0, 0);
    EXPECT_FALSE(bar.getTargetCount(0)->isVisible());
    EXPECT_TRUE(bar.getTargetCheck(0)->isVisible()) << "a met target shows its check mark";
    level.remainMove = 7;
    bar.updateMoveTime();
    EXPECT_EQ(pro::ui::getText(bar.getMoveLabel()), "7");
}

TEST_F(TargetBarTest, MeterFillsBySegmentsAndLightsEachStarOnceWithItsSound) {
    struct Case {
        int score;
        float percent;  // the meter shows at most 100
        int stars;
        const char* text;
    };
    // The first threshold fills 55 percent and each later one adds 15: 1500 gives 55 + 7.5 = 62.5,
    // and 3000 gives 85. A star needs a score above its threshold, so exactly 1000 lights none.
    // One bar goes through the rows in order, which is why the scores rise and the last rows also
    // prove that lit stars stay silent.
    const Case cases[] = {
        {500, 27.5f, 0, "500"},
        {1000, 55.0f, 0, "1,000"},
        {1500, 62.5f, 1, "1,500"},
        {3000, 85.0f, 2, "3,000"},
        {3500, 92.5f, 3, "3,500"},
        {4500, 100.0f, 3, "4,500"},
        {1234567, 100.0f, 3, "1,234,567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        bar.updateScore(c.score);
        EXPECT_NEAR(std::min(bar.getMeterPercent(), 100.0f), c.percent, 0.01f);
        EXPECT_EQ(bar.getStarsShown(), c.stars);
        EXPECT_EQ(starSounds(), c.stars) << "each star sounds once, when it lights";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar.getStar(i)->isVisible(), i < c.stars);
        EXPECT_EQ(pro::ui::getText(bar.getScoreLabel()), c.text);
    }
}

TEST_F(TargetBarTest, AJumpOverTwoThresholdsLightsBothStarsWithTheirOwnSounds) {
    // A single update from zero passes 1000 and 2000, so both stars light in one call. The meter
    // stands at 55 + 15 + 7.5 = 77.5, halfway through the third segment.
    bar.updateScore(2500);
    EXPECT_EQ(bar.getStarsShown(), 2);
    EXPECT_EQ(audio->count("playEffect", "sounds/Game_Star_1.mp3"), 1);
    EXPECT_EQ(audio->count("playEffect", "sounds/Game_Star_2.mp3"), 1);
    EXPECT_NEAR(bar.getMeterPercent(), 77.5f, 0.01f);
}

}  // namespace
