/*
 * Runs the life of a board piece: drawing it from its kind, moving it along a planned fall, and
 * taking it from a hit to its return to the pool. A hit goes through explode to explodeSelf, then
 * the death animation, whose callback ends in onDeath. A fall goes from startMove to endMove,
 * which the landing squash calls. The two meet in isMoving, isDying and the board's busy and dying
 * counters, which must stay balanced whichever way a piece ends.
 */
#include "game/board/CandySprite.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/CandyPath.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/level/Level.h"

namespace {
constexpr float kCellArt = 78.0f;         // a piece's art covers 78 × 78 points
constexpr float kLayoutArtSize = 128.0f;  // crystals and gold are drawn on 128-point canvases
}  // namespace

CandySprite::~CandySprite() {
    delete path;
}

bool CandySprite::initWithKind(CandyKind k, int extraValue, Board* b) {
    (void)extraValue;
    kind = k;
    cell = nullptr;
    isNewlyConverted = false;
    isDying = false;
    isMoving = false;
    // The board must be set before updateImage, which reads its level for a random colour and its
    // scale for rocks.
    board = b;
    explosionAnim = ExplosionAnimType::Default;
    setPath(nullptr);
    updateImage();
    return true;
}

bool CandySprite::isLayoutImage() const {
    size_t n = imageName.size();
    return n >= 5 && imageName.compare(n - 4, 4, ".csb") == 0;
}

void CandySprite::updateImage() {
    int t = toInt(kind.type);
    // Types 1 to 5 without a colour take one from the level; it is stored in the kind, so later
    // redraws keep it.
    if (t >= 1 && t <= 5 && kind.color == CandyColor::None && board && board->level)
        kind.color = board->level->getRandomColor();
    const char* pattern = isPieceType(t) ? szCandySpriteNames[t] : "";
    char name[64];
    std::snprintf(name, sizeof name, pattern, toInt(kind.color));
    imageName = name;

    if (isLayoutImage()) {
        if (body)
            body->removeFromParent();
        if (!animRoot) {
            animRoot = engine::Node::create();
            addChild(animRoot);
        }
        body = ArtLoader::loadLayoutChild(imageName, "body");
        animRoot->addChild(body);
        // The idle loop; it waits until the piece is on screen.
        ArtLoader::playTimeline(animRoot, imageName, "normal", true);
    } else if (body && body->getParent() == this) {
        // A body directly under the piece is a plain sprite, so a new frame is enough; one under
        // animRoot came from a layout and must be replaced.
        ArtLoader::setSpriteFrame(body, imageName);
    } else {
        if (body)
            body->removeFromParent();
        body = ArtLoader::createSprite(imageName);
        addChild(body);
    }
    fitBody();
}

void CandySprite::fitBody() {
    if (!body)
        return;
    engine::Size size = body->getContentSize();
    // A butterfly is measured by its inner body node, when it has one, not by the layout node
    // around it.
    if (kind.type == CandyType::Butterfly) {
        if (engine::Node* inner = body->getChildByName("body"))
            size = inner->getContentSize();
    }
    // Each axis is scaled to cover 78 points: a 96-point width gives 78 / 96 = 0.8125. A zero size
    // keeps scale 1 and avoids a division by zero.
    float sx = size.width > 0.0f ? kCellArt / size.width : 1.0f;
    float sy = size.height > 0.0f ? kCellArt / size.height : 1.0f;
    switch (kind.type) {
        case CandyType::Hypercube:
            sx *= 1.68f;
            sy *= 1.68f;
            break;
        case CandyType::Rock1:
        case CandyType::Rock2:
        case CandyType::Rock3:
        case CandyType::Rock4:
        case CandyType::Rock5:
            // A rock fills the whole cell, not just the piece's share of it.
            if (board && board->pieceScale > 0.0f) {
                // The piece node is itself scaled by pieceScale, so dividing here cancels it: at
                // 0.5, the body's doubled scale comes out at full size.
                sx /= board->pieceScale;
                sy /= board->pieceScale;
            }
            break;
        case CandyType::Blackhole:
            sx *= 1.28f;
            sy *= 1.28f;
            break;
        case CandyType::Crystal1:
        case CandyType::Crystal2:
        case CandyType::Crystal3:
        case CandyType::Gold:
            sx = sy = kCellArt / kLayoutArtSize;
            break;
        default:
            break;
    }
    body->setScale(sx, sy);
    body->setPosition(0.0f, 0.0f);
}

bool CandySprite::explode(ExplosionReason reason, int score, CandySprite* by) {
    if (isDying || !isExplodable())
        return false;
    if (!isFixed() && cell) {
        if (reason == ExplosionReason::Swallow) {
            // With no cell, explodeSelf neither reports the slot as emptied nor shows the cell's
            // disappear effect.
            cell = nullptr;
        } else if (reason != ExplosionReason::Neighbor) {
            Cell* c = cell;
            // The cell was read into a local first, so the spreading below still has it if this
            // call changes the piece's own pointer.
            c->onCandyExplosion(reason);
            if (isEffectiveToNeighbors() && reason == ExplosionReason::Match)
                c->propagateToNeighbors();
        }
    } else if (reason == ExplosionReason::Swallow) {
        cell = nullptr;
    }
    explodeSelf(false, score, by);
    return true;
}

void CandySprite::explodeSelf(bool silent, int score, CandySprite* by) {
    if (isDying)
        return;
    // Set before the rest so that a second hit arriving during the death is refused.
    isDying = true;
    if (isMoving && board) {
        // Killed on its way (a butterfly whose flight off the board ends while it falls):
        // the move ends here, or the board would wait for its landing forever. The slot it
        // was heading for stays empty for the next drop.
        stopAllActions();
        isMoving = false;
        board->busyCount -= 1;
    }
    // Only the piece that holds the slot empties it; a piece that already left its
    // slot must not clear another piece's.
    if (cell && !isFixed() && board && cell->getCandy() == this)
        board->notifyCandyDeath(cell->row, cell->col);
    if (silent) {
        // A silent death never raises dyingCount, and onDeath leaves it alone in turn.
        onDeath(true, 0, engine::Vec2(0.0f, 0.0f));
        cell = nullptr;
        return;
    }
    if (cell && board)
        board->showCellEffect(cell, "disappear", false);
    // Kept now because a primary gem may fly to another piece before onDeath shows the score.
    engine::Vec2 p = getPosition();
    playExplosionAnimation([this, score, p]() { onDeath(false, score, p); }, by);
    cell = nullptr;
}

void CandySprite::playExplosionAnimation(const std::function<void()>& callback, CandySprite* by) {
    if (board) {
        engine::Node* effect = board->spawnManager->spawnCandyExplosionEffect(explosionAnim, kind);
        if (effect)
            showEffect(effect, 1.5f, 1.0f, true, nullptr);
        // Lowered again in onDeath, so the callback must run exactly once.
        board->dyingCount += 1;
        if (board->level && board->level->reserveTarget(kind) >= 0 &&
            board->level->isAllTargetsReserved())
            board->showLastTargetEffect(getPosition());
    }
    if (kind.type == CandyType::PrimaryGem) {
        // A gem drawn to another piece slides there for 0.2 s; otherwise it pulses for 0.1 s,
        // ending at 1.2 × 0.8 = 0.96 of its scale.
        if (by && by != this) {
            runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, by->getPosition()),
                                               engine::CallFunc::create(callback)));
        } else {
            runAction(engine::Sequence::create(engine::ScaleBy::create(0.05f, 1.2f),
                                               engine::ScaleBy::create(0.05f, 0.8f),
                                               engine::CallFunc::create(callback)));
        }
    } else if (kind.type == CandyType::Butterfly) {
        // playAnim needs a layout image to run the callback, which finishes the death.
        playAnim("explode", false, callback);
    } else {
        callback();
    }
}

void CandySprite::onDeath(bool silent, int score, engine::Vec2 position) {
    retain();  // the pool's reference may be the only one left once the parent lets go
    removeFromParent();
    if (!silent && board) {
        board->dyingCount -= 1;
        if (score > 0)
            board->showScoreLabel(score, position, kind.color);
    }
    SpawnManager::getInstance()->returnCandySprite(this);
    release();
}

void CandySprite::resetBehaviour(bool stopActions) {
    // A falling piece must keep its actions and position, or it would never land.
    if (isMoving)
        return;
    if (stopActions)
        stopAllActions();
    if (!board)
        return;
    setScale(board->pieceScale);
    if (cell)
        setPosition(board->getCellPos(cell->pos()));
}

void CandySprite::showEffect(engine::Node* effect, float duration, float scale, bool returnIfHidden,
                             const std::function<void()>& done) {
    if (!effect)
        return;
    if (board && isRunning()) {
        board->showEffect(effect, getPosition(), duration, scale, returnIfHidden, done, 0.0f);
    } else if (returnIfHidden) {
        SpawnManager::getInstance()->returnEffect(effect);
    }
}

void CandySprite::playAnim(const std::string& name, bool loop, const std::function<void()>& onEnd) {
    if (!isLayoutImage())
        return;
    currentAnimation = name;
    ArtLoader::playTimeline(animRoot ? animRoot : this, imageName, name, loop, onEnd);
}

// ---- movement ----

void CandySprite::setPath(CandyPath* p) {
    if (path != p)
        delete path;
    path = p;
}

void CandySprite::resetForMove() {
    setPath(nullptr);
}

bool CandySprite::startMove(Cell* to) {
    if (!path)
        return false;
    // Must come before runAction, since it stops every action on the piece.
    startMove();
    std::vector<engine::FiniteTimeAction*> actions;
    path->makeAction(actions, board, [this, to]() { endMove(to); });
    runAction(engine::Sequence::create(actions));
    // The steps have already been turned into actions, so the path can go.
    setPath(nullptr);
    return true;
}

void CandySprite::startMove() {
    // Called while isMoving is still false, because it does nothing for a moving piece.
    resetBehaviour(true);
    isMoving = true;
    board->notifyCandyMoveStart(this, cell);
}

void CandySprite::endMove(Cell* to) {
    // The new cell is stored first because onEndMove may read it, as a butterfly does for its
    // urgency.
    cell = to;
    board->notifyCandyMoveEnd(this, to);
    isMoving = false;
    onEndMove();
}
