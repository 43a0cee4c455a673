/*
 * Gives families of pieces their own reaction where the shared life in CandySprite does not fit.
 * Tiered obstacles take a hit by dropping one type and redrawing, and hand only the last hit to
 * the base class, which starts the death. Gold counts its hits and stays on the board after its
 * death. Butterflies read their state from the cell they stand in, and blackholes run a signed
 * turn counter. Pieces are pooled, so the initWithKind overrides reset what an earlier use left
 * behind.
 */
#include "game/board/CandySprites.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/level/Level.h"

namespace {
template <class T>
T* createPiece() {
    // The new piece has no lasting owner yet: whoever wants to keep it must retain it before the
    // autorelease pool is drained.
    return engine::createAutoreleased<T>();
}
}  // namespace

CrystalCandySprite* CrystalCandySprite::create() {
    return createPiece<CrystalCandySprite>();
}
WallCandySprite* WallCandySprite::create() {
    return createPiece<WallCandySprite>();
}
GoldCandySprite* GoldCandySprite::create() {
    return createPiece<GoldCandySprite>();
}
PocketCandySprite* PocketCandySprite::create() {
    return createPiece<PocketCandySprite>();
}
ColorCandySprite* ColorCandySprite::create() {
    return createPiece<ColorCandySprite>();
}
SkyCandySprite* SkyCandySprite::create() {
    return createPiece<SkyCandySprite>();
}

void SkyCandySprite::updateImage() {
    CandySprite::updateImage();
    constexpr const char* kWings = "wings";
    if (kind.type != CandyType::SkyGem) {
        while (getChildByName(kWings))
            removeChildByName(kWings);
        return;
    }
    // The base redraw replaces only the body, so wings from an earlier redraw are still there and
    // must not be added twice.
    if (getChildByName(kWings))
        return;
    // Behind the body and beside it, at the body's own scale (the frame is drawn on the
    // gems' 96-point canvas, widened for the wings); the piece's own scale, the idle loop
    // and the death act on the piece and its body, never on the wings.
    constexpr float kGemArt = 96.0f;
    constexpr float kCellArt = 78.0f;
    engine::Node* wings = ArtLoader::createSprite("images/game/sky_wings.png");
    wings->setScale(kCellArt / kGemArt);
    wings->setPosition(0.0f, 0.0f);
    addChild(wings, -1, kWings);
}

ButterflyCandySprite* ButterflyCandySprite::create() {
    return createPiece<ButterflyCandySprite>();
}
FlameCandySprite* FlameCandySprite::create() {
    return createPiece<FlameCandySprite>();
}
StarCandySprite* StarCandySprite::create() {
    return createPiece<StarCandySprite>();
}
TiedCandySprite* TiedCandySprite::create() {
    return createPiece<TiedCandySprite>();
}
HypercubeCandySprite* HypercubeCandySprite::create() {
    return createPiece<HypercubeCandySprite>();
}
DarksphereCandySprite* DarksphereCandySprite::create() {
    return createPiece<DarksphereCandySprite>();
}
RockCandySprite* RockCandySprite::create() {
    return createPiece<RockCandySprite>();
}
BlackholeCandySprite* BlackholeCandySprite::create() {
    return createPiece<BlackholeCandySprite>();
}
JetstreamCandySprite* JetstreamCandySprite::create() {
    return createPiece<JetstreamCandySprite>();
}
IcebombCandySprite* IcebombCandySprite::create() {
    return createPiece<IcebombCandySprite>();
}

// ---- fixed pieces ----

void FixedCandySprite::stepDown() {
    // Relies on the strengths of a family being consecutive type values, and on the caller having
    // dealt with the weakest, which would otherwise step out of the family.
    kind.type = static_cast<CandyType>(toInt(kind.type) - 1);
    updateImage();
}

bool CrystalCandySprite::explode(ExplosionReason reason, int score, CandySprite* by) {
    if (isDying)
        return false;
    showEffect(ArtLoader::createParticle("effects/crystal_explode.plist"), 1.0f, 1.0f, false,
               nullptr);
    if (board)
        board->playSound("sounds/Jelly.mp3");
    // A Crystal3 takes three hits: the first two return false and leave Crystal2, then Crystal1;
    // the third goes to the base class.
    if (kind.type == CandyType::Crystal1)
        return CandySprite::explode(reason, score, by);
    stepDown();
    return false;
}

bool WallCandySprite::explode(ExplosionReason reason, int score, CandySprite* by) {
    if (isDying)
        return false;
    if (board)
        board->playSound("sounds/Jelly.mp3");
    if (kind.type == CandyType::Wall1) {
        showEffect(ArtLoader::createParticle("effects/wall_explode1.plist"), 1.0f, 1.0f, false,
                   nullptr);
        return CandySprite::explode(reason, score, by);
    }
    showEffect(ArtLoader::createParticle("effects/wall_explode2.plist"), 1.0f, 1.0f, false,
               nullptr);
    stepDown();
    return false;
}

bool GoldCandySprite::initWithKind(CandyKind k, int extraValue, Board* b) {
    hitCount = 0;
    return CandySprite::initWithKind(k, extraValue, b);
}

bool GoldCandySprite::explode(ExplosionReason reason, int score, CandySprite* by) {
    (void)reason;
    // isExplodable is false for gold, but that check sits in the base explode, which this override
    // does not call. Hits after the second only raise the count.
    hitCount += 1;
    if (hitCount == 1) {
        if (body)
            body->stopAllActions();
        playAnim("to_lead", false, nullptr);
    } else if (hitCount == 2) {
        stopAllActions();
        playAnim("to_gold", false, nullptr);
        explodeSelf(false, score, by);
    }
    return false;  // the cell keeps its gold
}

void GoldCandySprite::playExplosionAnimation(const std::function<void()>& callback,
                                             CandySprite* by) {
    if (board) {
        engine::Node* effect = board->spawnManager->spawnCandyExplosionEffect(explosionAnim, kind);
        if (effect)
            showEffect(effect, 1.5f, 1.0f, true, nullptr);
        // Raised and lowered within one call, because the callback runs at once and onDeath below
        // takes it back.
        board->dyingCount += 1;
        if (board->level && board->level->reserveTarget(kind) >= 0 &&
            board->level->isAllTargetsReserved())
            board->showLastTargetEffect(getPosition());
    }
    (void)by;
    callback();
}

void GoldCandySprite::onDeath(bool silent, int score, engine::Vec2 position) {
    (void)score;
    (void)position;
    // A cell turned to gold keeps showing it: no removal, no return to the pool.
    if (silent || !board)
        return;
    board->dyingCount -= 1;
}

// ---- coloured pieces ----

bool ButterflyCandySprite::initWithKind(CandyKind k, int extraValue, Board* b) {
    urgency = 0;
    return CandySprite::initWithKind(k, extraValue, b);
}

void ButterflyCandySprite::updateState() {
    if (!cell)
        return;
    int u = 0;
    if (cell->isButterflyExit)
        u = 2;
    else if (cell->up && cell->up->isButterflyExit)
        u = 1;
    // Without this the loop would restart at each call, even when nothing changed.
    if (u == urgency)
        return;
    urgency = u;
    playAnim(gButterflyAnimNames[u], true, nullptr);
}

// ---- obstacles ----

bool RockCandySprite::explode(ExplosionReason reason, int score, CandySprite* by) {
    if (isDying)
        return false;
    // A Rock5 needs five hits, the first four returning false; the fifth finds a Rock1.
    if (kind.type == CandyType::Rock1)
        return CandySprite::explode(reason, score, by);
    kind.type = static_cast<CandyType>(toInt(kind.type) - 1);
    updateImage();
    return false;
}

bool BlackholeCandySprite::initWithKind(CandyKind k, int extraValue, Board* b) {
    int h = extraValue / 100;
    int t = (extraValue % 100) / 10;
    int u = extraValue % 10;
    swallowTurns = std::clamp(h, 1, 5);
    restTurns = std::clamp(t, 1, 5);
    // For 325, swallowTurns is 3, restTurns 2 and the counter min(3, 5 - 2) = 3; for 320 it starts
    // at -2, resting.
    counter = std::max(std::min(swallowTurns, u - t), -restTurns);
    // Zero belongs to neither phase and updateState would never leave it, so 322 starts at 3.
    if (counter == 0)
        counter = swallowTurns;
    // The base call below redraws the body, so a label from the previous use must not be kept.
    label = nullptr;
    CandySprite::initWithKind(k, extraValue, b);
    label = body ? body->getChildByName("label") : nullptr;
    updateLabel();
    return true;
}

bool BlackholeCandySprite::updateState(bool& swallowNow) {
    bool acts = false;
    if (counter > 0) {
        // The last turn of a phase leaves the counter at 0, where further calls do nothing until
        // resetState starts the next phase. From 3, three calls return false, false, true.
        if (counter-- == 1) {
            // swallowNow is written only when the result is true, so callers must check that
            // first.
            swallowNow = true;
            acts = true;
        }
    } else if (counter < 0) {
        if (counter++ == -1) {
            swallowNow = false;
            acts = true;
        }
    }
    updateLabel();
    return acts;
}

void BlackholeCandySprite::resetState(bool afterSwallow) {
    counter = afterSwallow ? -restTurns : swallowTurns;
    updateLabel();
}

void BlackholeCandySprite::updateLabel() {
    // The sign marks the phase only: both 2 and -2 are shown as 2.
    if (label)
        ArtLoader::setLabelText(label, std::to_string(std::abs(counter)));
}
