// Score labels and board effects through the game's own presentation.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "game/board/SpawnManager.h"
#include "game/match/BoardPresentation.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

namespace {

// Tests run the real BoardPresentation on a small drawn board and read what it does from three
// places: the child counts of the score and effect layers, the board's running actions, and the
// scene that records calls. Presented ties these together: it points the board at the presentation
// and attaches the scene before a test calls the board, and its destructor takes both pointers
// back. Time passes only when a test steps the fixture.
struct Presented {
    BoardFixture f;
    BoardPresentation presentation;
    RecordingScene scene;
    explicit Presented(const std::vector<std::string>& picture)
        : f(withMove(picture, 4), quietBoard()) {
        f.board().effects = &presentation;
        scene.attach(f.board());
    }
    // Members are destroyed in reverse order, so scene and presentation go before f. Without this
    // the board would outlive the objects its two pointers name.
    ~Presented() {
        f.board().effects = nullptr;
        f.board().scene = nullptr;
    }
    engine::Node* scores() { return f.board().getLayer(BoardLayer::Scores); }
    engine::Node* effectsLayer() { return f.board().getLayer(BoardLayer::Effects); }
};

}  // namespace

TEST(BoardPresentation, ScoreLabelsRiseAndReturnToThePool) {
    Presented p(latin(4, 4, {}));
    Board& b = p.f.board();
    b.showScoreLabel(0, b.getCellPos({2, 2}), CandyColor::Color1);
    // No label for 0 points.
    EXPECT_EQ(p.scores()->getChildrenCount(), 0u);

    const engine::Vec2 low = b.getCellPos({3, 1});
    // Starts half a cell above row 0. With a limit of one cell above that row, half a cell of rise
    // is left, against a whole cell for the label on row 3.
    const engine::Vec2 top = b.getCellPos({0, 1}) + engine::Vec2(0.0f, b.cellSize.height * 0.5f);
    b.showScoreLabel(500, low, CandyColor::Color2);
    b.showScoreLabel(700, top, CandyColor::Color3);
    EXPECT_EQ(p.f.level().score, 0) << "a label shows points; the rules count them";
    ASSERT_EQ(p.scores()->getChildrenCount(), 2u);
    engine::Node* lowLabel = p.scores()->getChildren()[0];
    engine::Node* topLabel = p.scores()->getChildren()[1];
    // Held by the test, so both nodes stay valid even when the layer lets go of them.
    engine::RefPtr<engine::Node> keepLow(lowLabel), keepTop(topLabel);
    // Sampled just before the labels leave: at 0.99 s the rise is within one unit of its end, and
    // at 1.09 s the layer is empty.
    p.f.stepSeconds(0.99f);
    EXPECT_NEAR(lowLabel->getPosition().y - low.y, b.cellSize.height, 1.0f)
        << "lower on the board a label rises a whole cell";
    EXPECT_NEAR(topLabel->getPosition().y - top.y, b.cellSize.height * 0.5f, 1.0f)
        << "near the top it rises only to a cell above the top row";
    p.f.stepSeconds(0.1f);
    EXPECT_EQ(p.scores()->getChildrenCount(), 0u);
    EXPECT_EQ(b.spawnManager->pooledLabels(), 2);
}

TEST(BoardPresentation, DelayedEffectsWaitForTheBoard) {
    Presented p(latin(4, 4, {}));
    Board& b = p.f.board();
    // 2^-23 is about 1.2e-7. This delay of 1e-8 lies below it and shows within the call; the next
    // one, 1e-6, lies above it and waits for a step.
    b.showEffect(engine::Node::create(), engine::Vec2(), 1.0f, nullptr, 1e-8f);
    EXPECT_EQ(p.effectsLayer()->getChildrenCount(), 1u) << "a delay below 2^-23 is none";
    b.showEffect(engine::Node::create(), engine::Vec2(), 1.0f, nullptr, 0.000001f);
    b.showEffect(engine::Node::create(), engine::Vec2(), 1.0f, nullptr, 0.1f);
    EXPECT_EQ(p.effectsLayer()->getChildrenCount(), 1u);
    p.f.step();
    EXPECT_EQ(p.effectsLayer()->getChildrenCount(), 2u) << "a microsecond is the next frame";
    p.f.stepSeconds(0.1f);
    EXPECT_EQ(p.effectsLayer()->getChildrenCount(), 3u) << "0.1 s later the last one shows";
}

TEST(BoardPresentation, PraiseByTurnScore) {
    Presented p(latin(4, 4, {}));
    const struct {
        int score;
        const char* effect;
    } cases[] = {{24999, ""}, {25000, "excellent"}, {39999, "excellent"}, {40000, "awesome"}};
    for (const auto& c : cases) {
        // The recorder is shared by the four cases, so an earlier praise would spoil the size
        // check.
        p.scene.builtinEffects.clear();
        p.f.board().showHighScoreEffect(c.score);
        if (*c.effect == 0) {
            EXPECT_TRUE(p.scene.builtinEffects.empty()) << c.score;
        } else {
            ASSERT_EQ(p.scene.builtinEffects.size(), 1u) << c.score;
            EXPECT_EQ(p.scene.builtinEffects[0], c.effect) << c.score;
        }
    }
}

TEST(BoardPresentation, LastTargetZoomPlaysOnceThenFireworks) {
    Presented p(latin(4, 4, {}));
    Board& b = p.f.board();
    b.showLastTargetEffect(b.getCellPos({1, 1}));
    b.showLastTargetEffect(b.getCellPos({2, 2}));
    EXPECT_EQ(p.scene.count("level_complete"), 1) << "a second completion does not restart it";
    EXPECT_EQ(p.scene.fireworks, 1);
    p.f.stepSeconds(3.1f);
    EXPECT_NEAR(b.rootNode->getScale(), 1.0f, 1e-3f) << "the zoom comes back";
    EXPECT_EQ(b.rootNode->getNumberOfRunningActions(), 0u);
}

TEST(BoardPresentation, FlameStarWobbleAboutOnceInSix) {
    Presented p(latin(4, 4, {}));
    Board& b = p.f.board();
    int wobbles = 0;
    for (int k = 0; k < 600; ++k) {
        b.playSelfAnimation(BoardAnimationType::FlameStar);
        if (b.getNumberOfRunningActions() > 0) {
            ++wobbles;
            // Stops the wobble and straightens the board, so the next pass counts only a wobble of
            // its own.
            b.stopAllActions();
            b.setRotation(0.0f);
        }
        b.playSelfAnimation(BoardAnimationType::BigFlame);
        b.playSelfAnimation(BoardAnimationType::BigStar);
        EXPECT_EQ(b.getNumberOfRunningActions(), 0u) << "two flames or two stars never wobble";
    }
    // One in six of 600 is 100. The bounds lie 40 to either side, more than four standard
    // deviations (about 9 each), so chance alone hardly fails this.
    EXPECT_GT(wobbles, 60);
    EXPECT_LT(wobbles, 140);
}
