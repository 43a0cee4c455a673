// Score labels and board effects: BoardPresentation, and the board's own presentation
// calls (effect nodes with an action or a layout's timeline, the wobble after strong
// combinations, the praise after a high-scoring turn).
#include "game/match/BoardPresentation.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Ref.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/BoardScene.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/services/SoundManager.h"

namespace {

constexpr float kNoDelay = 1.0f / 8388608.0f;  // 2^-23: below it a delay counts as none

// Places `node` on the effects layer; it stays `duration` seconds, then `done` runs and it
// leaves (back to the pool when pooled).
void placeTimed(Board& board, engine::Node* node, const engine::Vec2& position, float duration,
                float scale, bool pooled, const std::function<void()>& done) {
    node->setPosition(position);
    // The caller's scale is relative to the board's own: 1.5 on a board at 0.8 gives 1.2.
    node->setScale(scale * board.scale);
    board.getLayer(BoardLayer::Effects)->addChild(node);
    SpawnManager* pool = board.spawnManager;
    node->runAction(engine::Sequence::create(engine::DelayTime::create(duration),
                                             engine::CallFunc::create([node, pooled, done, pool]() {
                                                 // Removing the node may drop the last reference to
                                                 // it while this callback still needs it, so `keep`
                                                 // holds it until the pool has taken it back. done
                                                 // runs first, with the node still on its layer.
                                                 engine::RefPtr<engine::Node> keep(node);
                                                 if (done)
                                                     done();
                                                 node->removeFromParent();
                                                 if (pooled)
                                                     pool->returnEffect(node);
                                             })));
}

}  // namespace

// ---- BoardPresentation ----

void BoardPresentation::showEffect(Board& board, engine::Node* node, const engine::Vec2& position,
                                   float duration, float scale, bool pooled,
                                   const std::function<void()>& done, float delay) {
    // With no node nothing is scheduled, and done is not run.
    if (!node)
        return;
    if (delay < kNoDelay) {
        placeTimed(board, node, position, duration, scale, pooled, done);
        return;
    }
    // The node has no parent while it waits, so `held` keeps it alive until it is placed. The wait
    // is an action of the board itself, which is why a plain pointer to the board is enough.
    engine::RefPtr<engine::Node> held(node);
    Board* b = &board;
    board.runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create([b, held, position, duration, scale, pooled, done]() {
            placeTimed(*b, held.get(), position, duration, scale, pooled, done);
        })));
}

void BoardPresentation::showCellEffect(Board& board, int row, int col, const char* animation,
                                       bool loop) {
    // The bounds test must precede both array reads below.
    if (!board.isInside({row, col}))
        return;
    const Cell* cell = board.cells[row][col];
    engine::Node* node = board.cellEffects[row][col];
    if (!cell || cell->isBlank || !node)
        return;
    ArtLoader::playTimeline(node, "effects/cell_effect.csb", animation, loop);
}

void BoardPresentation::showScoreLabel(Board& board, int score, const engine::Vec2& position,
                                       CandyColor color) {
    // Scores of zero or less get no label.
    if (score < 1 || !_scoreLabels)
        return;
    SpawnManager* pool = board.spawnManager;
    engine::Node* label = pool->spawnScoreLabel(score, color);
    if (!label)
        return;
    const int c = toInt(color);
    // A colour outside the table takes entry 0, so the index stays in range.
    const CandyColorRGB tint = gCandyColorRGB[(c >= 0 && c < kCandyColorCount) ? c : 0];
    label->setPosition(position);
    label->setColor(engine::Color3B(tint.r, tint.g, tint.b));
    // The fade below leaves a label at opacity 0, so one that comes back from the pool must be
    // made opaque again.
    label->setOpacity(255);
    board.getLayer(BoardLayer::Scores)->addChild(label);
    // A label near the top rises only to a cell above the top row.
    const float rise =
        std::min(board.cellSize.height, board.origin.y + board.cellSize.height - position.y);
    // The rise takes one second; the label stays opaque for the first half and fades over the
    // second. With cells 80 high and origin.y at 600, a label at 600 rises 80 and one at 640 only
    // 40.
    label->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(1.0f, engine::Vec2(0.0f, rise)),
                              engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                       engine::FadeOut::create(0.5f))),
        engine::CallFunc::create([label, pool]() {
            // Keeps the label alive between leaving its parent and reaching the pool.
            engine::RefPtr<engine::Node> keep(label);
            label->removeFromParent();
            pool->returnScoreLabel(label);
        })));
}

void BoardPresentation::showLastTargetEffect(Board& board, const engine::Vec2& position) {
    engine::Node* root = board.rootNode;
    // Any action running on the root counts as the zoom, and the level_complete effect below is
    // skipped along with it.
    if (!root || root->getNumberOfRunningActions() > 0)
        return;  // the zoom plays once
    // The root shifts by half the position, reversed: a target at (200, 100) moves it by (-100,
    // -50).
    const engine::Vec2 v = position * -0.5f;
    // Both halves are relative and cancel out: 1.3 times 0.7692308 is about 1, and -v undoes v.
    // After 3 seconds the root is back at its starting scale and place, so changing one factor
    // means changing the other.
    root->runAction(engine::Sequence::create(
        engine::EaseSineOut::create(engine::Spawn::create(engine::ScaleBy::create(1.5f, 1.3f),
                                                          engine::MoveBy::create(1.5f, v))),
        engine::EaseSineIn::create(engine::Spawn::create(engine::ScaleBy::create(1.5f, 0.7692308f),
                                                         engine::MoveBy::create(1.5f, -v)))));
    if (BoardScene* scene = board.scene) {
        scene->showBuiltinEffect("level_complete", false,
                                 [scene]() { scene->showFireworksEffect(0.0f); });
    }
}

void BoardPresentation::playSound(const char* file) {
    using pro::SoundManager;
    // Names are compared by their text, and the index found is the SoundEffect value, so
    // szEffectFiles must keep the enum's order. A name not in the table plays nothing.
    for (int i = 0; i < SoundManager::kEffectCount; ++i) {
        if (std::strcmp(SoundManager::szEffectFiles[i], file) == 0) {
            SoundManager::playEffectSound(static_cast<SoundManager::SoundEffect>(i));
            return;
        }
    }
}

// ---- the board's own presentation calls ----

void Board::showEffect(engine::Node* node, const engine::Vec2& position, float effectScale,
                       engine::Action* action, float delay) {
    if (!node)
        return;
    // Shared by the immediate and delayed paths. The action may be null; the node is then placed
    // and something else has to remove it.
    auto place = [this, position, effectScale](engine::Node* n, engine::Action* a) {
        n->setPosition(position);
        n->setScale(effectScale * scale);
        getLayer(BoardLayer::Effects)->addChild(n);
        if (a)
            n->runAction(a);
    };
    if (delay < kNoDelay) {
        place(node, action);
        return;
    }
    // Neither the node nor the action has an owner during the wait, so both are held by the
    // callback.
    engine::RefPtr<engine::Node> heldNode(node);
    engine::RefPtr<engine::Action> heldAction(action);
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([place, heldNode, heldAction]() {
                                           place(heldNode.get(), heldAction.get());
                                       })));
}

void Board::showEffect(const char* file, const engine::Vec2& position, float effectScale,
                       const std::function<void()>& done, float delay) {
    engine::Node* node = ArtLoader::loadLayout(file);
    if (!node)
        return;
    // The timeline plays once; at its last frame the node leaves and done runs.
    ArtLoader::playTimeline(node, file, "", false, [node, done]() {
        // `keep` protects the node while it is removed. Unlike in placeTimed, done runs after the
        // node has left its layer.
        engine::RefPtr<engine::Node> keep(node);
        node->removeFromParent();
        if (done)
            done();
    });
    // No action is passed, because the end of the timeline takes the node away.
    showEffect(node, position, effectScale, nullptr, delay);
}

void Board::playSelfAnimation(BoardAnimationType type) {
    if (!boardAnimationPlays(type))
        return;
    // The time for each half of the wobble: 3 seconds in all once every target is reserved,
    // otherwise 1.
    const float c = (level && level->isAllTargetsReserved()) ? 1.5f : 0.5f;
    // Varies the tilt from 0.5 to 1.1 of the type's angle. It draws from presentation(), not from
    // the sequence() that picks new piece colours.
    const float f = pro::Math::presentation().between(0.5f, 1.1f);
    // The tilt adds to the present rotation, but the return goes to 0 itself, so a board that was
    // already tilted still ends level. An angle of 10 with f at 0.8 tilts it by 8.
    runAction(
        engine::Sequence::create(engine::EaseSineOut::create(engine::RotateTo::create(
                                     c, getRotation() + boardAnimationAngle(type) * f)),
                                 engine::EaseSineIn::create(engine::RotateTo::create(c, 0.0f))));
}

void Board::showHighScoreEffect(int score) {
    if (!scene)
        return;
    // The higher limit is tested first, since 45000 would pass both. 30000 shows "excellent", and
    // 24999 shows nothing.
    if (score >= 40000)
        scene->showBuiltinEffect("awesome", false, nullptr);
    else if (score >= 25000)
        scene->showBuiltinEffect("excellent", false, nullptr);
}
