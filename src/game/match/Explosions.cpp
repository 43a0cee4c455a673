// Explosions: the explode phase, one group at a time, the special pieces' areas, the
// conversions into specials, the combinations of two swapped specials and the beams of
// the hypercube and the darksphere.
//
// Sections:
//   1. the explode phase and one group (explodeCandies, explodeCandyList)
//   2. one piece (explodeCandyByFunction, explodeCandy, convertCandy)
//   3. combinations of two swapped specials (explodeSpecialCandies)
//   4. beams (explodeFiveCandy)
#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/match/CandyList.h"

namespace {

// Carries out every explosion through one queue, pendingLists. explodeCandies takes the groups
// whose delay has run out, and explodeCandyList scores each and passes its pieces on one by one. A
// flame or star gem queues a further group for its area, so chains spread over several passes
// instead of recursing. Beams queue their targets with a very long delay that the landing
// callbacks cut down. Conversions replace the sprite in the board's slot, and a queued group may
// hold null where that has happened.
constexpr int kShapeBonus[5] = {0, 250, 500, 750, 1000};

// Indexed by the cascade count, which explodeCandyList limits to 0 to 8.
const char* const kClearSounds[9] = {
    "sounds/clear_normal.mp3", "sounds/clear_lev1.mp3", "sounds/clear_lev2.mp3",
    "sounds/clear_lev3.mp3",   "sounds/clear_lev4.mp3", "sounds/clear_lev5.mp3",
    "sounds/clear_lev6.mp3",   "sounds/clear_lev7.mp3", "sounds/clear_lev8.mp3",
};

bool isFiveType(CandyType t) {
    return t == CandyType::Hypercube || t == CandyType::Darksphere;
}

// Codes of the combination table: 0 plain, 1 flame, 2 star, 3 hypercube, 4 darksphere.
int comboCode(const CandySprite* p) {
    switch (p->kind.type) {
        case CandyType::FlameGem:
            return 1;
        case CandyType::StarGem:
            return 2;
        case CandyType::Hypercube:
            return 3;
        case CandyType::Darksphere:
            return 4;
        default:
            return 0;
    }
}

// Whether p still holds its slot on the board, alive.
bool isOnBoard(const CandySprite* p) {
    // Checks the link both ways, because a piece may still point to a cell whose slot has passed
    // to another piece.
    return p && !p->isDying && p->cell && p->cell->getCandy() == p;
}

}  // namespace

// ---- 1. the explode phase and one group ----

int Board::explodeCandies() {
    auto explodeDue = [this]() {
        int exploded = 0;
        // The count is read again on each round, so a group queued by an explosion is looked at in
        // the same sweep; with a positive delay it stays for a later one. Delays are only tested
        // here, not lowered.
        for (int i = 0; i < pendingLists.count;) {
            CandyList* group = pendingLists.items[i];
            if (group->delay > 0.0f) {
                ++i;
                continue;
            }
            explodeCandyList(*group);
            // Groups queued meanwhile went to the end; this one is still at i.
            pendingLists.removeAt(i);
            // Taking a group off the queue does not free it, so it is deleted here, after its last
            // use.
            delete group;
            exploded = 1;
        }
        return exploded;
    };
    // New matches are looked for only when no waiting group was due, so a pass either finishes
    // queued work or judges the board.
    if (explodeDue())
        return 1;
    queueMatchGroups();
    return explodeDue();
}

int Board::explodeCandyList(CandyList& list) {
    // Drops the null entries that beam landings leave behind, because the code below uses the
    // pieces directly. Going backwards, a removal cannot make the loop skip an entry.
    for (int i = list.candies.count - 1; i >= 0; --i) {
        if (!list.candies.items[i])
            list.candies.removeAt(i);
    }
    if (list.reason == ExplosionReason::Booster)
        turn.cascade = 0;
    playSound(kClearSounds[turn.cascade <= 0 ? 0 : (turn.cascade > 8 ? 8 : turn.cascade)]);
    if (list.candies.count == 0)
        turn.cascade += 1;
    // Base score of each piece: 500 at cascade 0, 530 at cascade 3.
    const int g = 500 + 10 * turn.cascade;

    int chosen = -1;
    int bonus = 0;
    if (list.reason == ExplosionReason::Match) {
        // A group of two may be a swapped pair of specials. A result of 0 means that it is no
        // combination, and the pair goes on as an ordinary group.
        if (list.candies.count == 2 && explodeSpecialCandies(list, g))
            return 1;
        if (list.shape != MatchShape::None && list.candies.count > 0) {
            // The special appears on piece 0 when the player's swap made the match, otherwise on a
            // random piece of the group.
            chosen = list.fromSwap ? 0 : pro::Math::random(list.candies.count);
            // The shape serves as an index here and is cast to ConvertTo below, so the values of
            // MatchShape and ConvertTo must stay in step with each other and with this table.
            bonus = kShapeBonus[static_cast<int>(list.shape)];
        }
    }
    for (Cell* c : list.extraCells)
        c->onSelfExplosion(list.hitAllLayers);

    CandySprite* source = chosen >= 0 ? list.candies.items[chosen] : nullptr;
    for (int i = 0; i < list.candies.count; ++i) {
        const bool special = i == chosen;
        const int score = g + (special ? bonus : 0);
        explodeCandyByFunction(list.candies.items[i], list.reason,
                               special ? static_cast<ConvertTo>(list.shape) : ConvertTo::None,
                               source, score);
        // The bonus counts once, on the chosen piece. Four pieces at cascade 0 with a 250 bonus
        // add 3 × 500 + 750 = 2250.
        if (!turn.freeTurn)
            turn.score += score;
    }
    if (list.onExploded)
        list.onExploded();
    return 1;
}

// ---- 2. one piece ----

int Board::explodeCandyByFunction(CandySprite* piece, ExplosionReason reason, ConvertTo convertTo,
                                  CandySprite* source, int score) {
    // A piece can be listed in several groups, so one that is already dying is passed over here.
    if (!piece || piece->isDying)
        return 0;
    if (piece->isNewlyConverted) {
        // A special made earlier in this cascade survives the first explosion reaching it.
        piece->isNewlyConverted = false;
        return 0;
    }
    if (piece->isMoving)
        return 0;

    if (Cell* cell = piece->cell) {
        const int row = cell->row, col = cell->col;
        CandyList* area = nullptr;
        switch (piece->kind.type) {
            case CandyType::Hypercube:
            case CandyType::Darksphere: {
                // Without a level or a colour to aim at, the piece falls through to a plain
                // explosion at the end.
                const CandyColor c = level ? level->getRandomColor() : CandyColor::None;
                if (c == CandyColor::None)
                    break;
                auto* targets = new CandyList(0);
                getAliveCandies2(
                    [c](CandySprite* p) {
                        return p->isExplodable() && !p->isMoving && p->kind.color == c;
                    },
                    targets->candies);
                if (targets->candies.count == 0) {
                    delete targets;
                    break;
                }
                // explodeFiveCandy explodes the piece itself and takes over the targets, so this
                // returns without reaching the explodeCandy call below.
                return explodeFiveCandy(piece, nullptr, reason, targets, score,
                                        piece->kind.type == CandyType::Darksphere
                                            ? ConvertTo::Hypercube
                                            : ConvertTo::None);
            }
            case CandyType::FlameGem:
                area = new CandyList(0);
                getAliveCandiesAtFlame(row, col, area->candies, false);
                getCellsAtFlame(row, col, area->extraCells, true);
                area->delay = 0.1f;
                playSound("sounds/LineBomb.mp3");
                break;
            case CandyType::StarGem:
                area = new CandyList(0);
                getAliveCandiesAtRow(row, col, area->candies, false, nullptr);
                getAliveCandiesAtCol(row, col, area->candies, false, nullptr);
                getCellsAtRow(row, col, area->extraCells, true, false);
                getCellsAtCol(row, col, area->extraCells, false, false);
                area->delay = 0.2f;
                playSound("sounds/LineBomb.mp3");
                break;
            case CandyType::TiedGem:
                // Replaces whatever conversion the caller asked for.
                convertTo = ConvertTo::Primary;  // untied, not destroyed
                playSound("sounds/EatHex.mp3");
                break;
            default:
                break;
        }
        if (area) {
            // Once queued, the area belongs to the board; one that caught no piece is deleted here
            // instead.
            if (area->candies.count > 0) {
                area->reason = ExplosionReason::Special;
                pendingLists.add(area);
                for (Cell* c : area->extraCells)
                    showCellEffect(c, "fire", false);
            } else {
                delete area;
            }
        }
    }
    // The piece goes now, while the pieces in its area wait for their own group's delay.
    explodeCandy(piece, reason, score, convertTo, source, 0, false);
    return 1;
}

void Board::explodeCandy(CandySprite* piece, ExplosionReason reason, int score, ConvertTo convertTo,
                         CandySprite* source, int value, bool hitCellAsSelf) {
    // Accepting null matters: explodeFiveCandy passes its source piece on untested, and the hyper
    // booster has none.
    if (!piece || piece->isDying || piece->isMoving)
        return;
    if (convertTo == ConvertTo::None) {
        piece->explode(reason, score, source);
        return;
    }
    // convertCandy does not tell the cell about the explosion, so that is done here first, while
    // the piece still has its cell. Only a match spreads to the neighbouring cells.
    if (Cell* cell = piece->cell) {
        cell->onCandyExplosion(reason);
        if (hitCellAsSelf)
            cell->onSelfExplosion(false);
        if (piece->isEffectiveToNeighbors() && reason == ExplosionReason::Match)
            cell->propagateToNeighbors();
    }
    // The mark lets the new piece survive the next explosion to reach it. Code that calls
    // convertCandy directly, as bonus time and the beams do, gets a piece without that protection.
    if (CandySprite* made = convertCandy(piece, convertTo, value))
        made->isNewlyConverted = true;
}

// Makes a new sprite that takes over the old one's position, cell and slot, then removes the old
// one. Returns null, with the old piece still in its place, when there is no kind to convert to or
// no sprite could be made.
CandySprite* Board::convertCandy(CandySprite* piece, ConvertTo convertTo, int value) {
    if (!piece)
        return nullptr;
    const CandyKind kind = convertedKind(convertTo, piece->kind.color);
    if (kind.type == CandyType::None)
        return nullptr;
    if (engine::Node* effect =
            spawnManager->spawnCandyConversionEffect(convertTo, piece->kind.color))
        piece->showEffect(effect, 1.0f, 1.0f, true, nullptr);

    CandySprite* made = spawnManager->spawnCandySprite(kind, value, this);
    if (!made)
        return nullptr;
    made->setPosition(piece->getPosition());
    made->setScale(pieceScale);
    Cell* cell = piece->cell;
    made->cell = cell;
    // The slot is overwritten only if the old piece still holds it; otherwise another piece's
    // entry would be lost.
    if (cell && cell->getCandy() == piece)
        pieces[cell->row][cell->col] = made;
    addChildCandy(made);
    nameSprite(made, cell ? pro::IntVec2{cell->row, cell->col} : pro::IntVec2::MINUS_ONE);

    const bool wasTied = piece->kind.type == CandyType::TiedGem;
    // Unlinked before it explodes, because the cell now belongs to the new piece.
    piece->cell = nullptr;
    piece->explodeSelf(!wasTied, 0, nullptr);
    return made;
}

// ---- 3. combinations of two swapped specials ----

int Board::explodeSpecialCandies(CandyList& list, int g) {
    // Only a swap can combine specials. Returning 0 leaves the list untouched, so the caller can
    // go on with it.
    if (!list.fromSwap || list.candies.count != 2)
        return 0;
    CandySprite* a = list.candies.items[0];
    CandySprite* b = list.candies.items[1];
    if (!a || !b || !a->cell || !b->cell)
        return 0;
    int ca = comboCode(a), cb = comboCode(b);
    // Puts the stronger beam piece in `a`, so the branches below need only one order. Flame with
    // hypercube (1, 3) becomes (3, 1), and hypercube with darksphere (3, 4) becomes (4, 3). Flames
    // and stars keep their order, so their blast is centred on the list's first piece.
    if ((cb == 3 && ca <= 2) || (cb == 4 && ca <= 3)) {
        std::swap(a, b);
        std::swap(ca, cb);
    }

    const int ar = a->cell->row, ac = a->cell->col;
    auto* group = new CandyList(0);
    float delay = 0.1f;
    int bonus = 0;
    const char* sound = "sounds/bomb_3.mp3";
    BoardAnimationType animation = BoardAnimationType::None;
    bool fire = false;

    if (ca >= 3) {
        // Beams: a hypercube or darksphere with anything coloured, or with another.
        ConvertTo convert = ConvertTo::None;
        if (cb <= 2) {
            // A partner without a colour gives the beams nothing to match.
            if (b->kind.color == CandyColor::None) {
                delete group;
                return 0;
            }
            const CandyColor c = b->kind.color;
            getAliveCandies2(
                [b, c](CandySprite* p) {
                    return p != b && p->isExplodable() && !p->isMoving && p->kind.color == c;
                },
                group->candies);
            // A hypercube spreads its partner's kind: flames for a flame gem, stars for a star
            // gem, and no conversion for a plain gem. A darksphere turns the targets into
            // hypercubes whatever the partner is.
            if (ca == 3) {
                bonus = 1500;
                convert =
                    cb == 1 ? ConvertTo::Flame : (cb == 2 ? ConvertTo::Star : ConvertTo::None);
            } else {
                bonus = 2000;
                convert = ConvertTo::Hypercube;
            }
        } else {
            getAliveCandies2(
                [a, b](CandySprite* p) {
                    return p != a && p != b && p->isExplodable() && !p->isMoving;
                },
                group->candies);
            // After the ordering above, a 3 here means two hypercubes; with a darksphere in the
            // pair, `a` is always the darksphere.
            if (ca == 3) {
                bonus = 3000;
                convert = ConvertTo::None;
            } else {
                bonus = 4000;
                convert = ConvertTo::Hypercube;
            }
        }
        b->explosionAnim = ExplosionAnimType::HyperPartner;
        // explodeFiveCandy takes over the group. If the group is empty it falls to the shared
        // ending, which deletes it.
        if (group->candies.count > 0)
            return explodeFiveCandy(a, b, list.reason, group, g + bonus, convert);
        // Nothing to aim at: the pair simply explodes in place.
    } else if (ca == 1 && cb == 1) {
        getAliveCandiesAtBigFlame(ar, ac, b->cell->row, b->cell->col, group->candies);
        // The pair is exploded directly at the end, so it must not be hit again with the group.
        group->candies.remove(a);
        group->candies.remove(b);
        bonus = 1000;
        sound = "sounds/BigBomb.mp3";
        animation = BoardAnimationType::BigFlame;
        a->explosionAnim = ExplosionAnimType::Flame;
        b->explosionAnim = ExplosionAnimType::Flame;
        fire = true;
    } else if ((ca == 1 && cb == 2) || (ca == 2 && cb == 1)) {
        getAliveCandiesAtRow(ar, ac, group->candies, false, nullptr);
        getAliveCandiesAtCol(ar, ac, group->candies, false, nullptr);
        getAliveCandiesAtFlame(ar, ac, group->candies, false);
        group->candies.remove(b);
        // Waits a full second, against 0.1 s for the other area combinations.
        delay = 1.0f;
        bonus = 1500;
        sound = "sounds/BlockBomb.mp3";
        animation = BoardAnimationType::FlameStar;
        a->explosionAnim = ExplosionAnimType::FlameStar;
        b->explosionAnim = ExplosionAnimType::None;
        fire = true;
    } else if (ca == 2 && cb == 2) {
        // Three whole rows and three whole columns: with `a` at row 4, column 5, they are rows 3
        // to 5 and columns 4 to 6.
        getAliveCandiesAtRow(ar - 1, ac, group->candies, true, nullptr);
        getAliveCandiesAtRow(ar, ac, group->candies, false, nullptr);
        getAliveCandiesAtRow(ar + 1, ac, group->candies, true, nullptr);
        for (int c = ac - 1; c <= ac + 1; ++c)
            getAliveCandiesAtCol(ar, c, group->candies, false, nullptr);
        group->candies.remove(b);
        bonus = 2000;
        sound = "sounds/BlockBomb.mp3";
        animation = BoardAnimationType::BigStar;
        a->explosionAnim = ExplosionAnimType::BigStar;
        b->explosionAnim = ExplosionAnimType::None;
        fire = true;
    } else {
        delete group;
        return 0;
    }

    group->extraCells.add(a->cell);
    if (!group->extraCells.contains(b->cell))
        group->extraCells.add(b->cell);
    getCellsAtList(group->candies, group->extraCells);
    if (group->candies.count > 0) {
        group->delay = delay;
        group->reason = ExplosionReason::Special;
        pendingLists.add(group);
        if (fire) {
            for (Cell* c : group->extraCells)
                showCellEffect(c, "fire", false);
        }
    } else {
        delete group;
    }
    playSound(sound);
    if (animation != BoardAnimationType::None)
        playSelfAnimation(animation);
    // Calls explodeCandy rather than explodeCandyByFunction, which would queue each gem's own area
    // on top of the combined one.
    explodeCandy(a, list.reason, g + bonus, ConvertTo::None, nullptr, 0, false);
    explodeCandy(b, list.reason, g + bonus, ConvertTo::None, nullptr, 0, false);
    return 1;
}

// ---- 4. beams ----

int Board::explodeFiveCandy(CandySprite* five, CandySprite* partnerPiece, ExplosionReason reason,
                            CandyList* list, int score, ConvertTo convertTo) {
    // Beams start at the source piece, at the board's centre when there is none, or halfway
    // between two beam pieces.
    engine::Vec2 centre = five ? five->getPosition() : center;
    if (five && partnerPiece && isFiveType(partnerPiece->kind.type))
        centre = (five->getPosition() + partnerPiece->getPosition()) * 0.5f;

    // The cells are collected before the two pieces explode, while their links can still be
    // followed.
    if (five && five->cell)
        list->extraCells.add(five->cell);
    if (partnerPiece && partnerPiece->cell && !list->extraCells.contains(partnerPiece->cell))
        list->extraCells.add(partnerPiece->cell);
    getCellsAtList(list->candies, list->extraCells);
    if (convertTo != ConvertTo::None)
        list->hitAllLayers = true;

    const CandyKind shown =
        five ? five->kind : CandyKind{CandyType::Hypercube, CandyColor::None, 0};
    explodeCandy(five, reason, 0, ConvertTo::None, nullptr, 1, false);
    if (partnerPiece) {
        partnerPiece->explosionAnim = ExplosionAnimType::HyperPartner;
        explodeCandy(partnerPiece, reason, 0, ConvertTo::None, nullptr, 1, false);
    }

    list->reason = ExplosionReason::Special;
    // Due only once every beam has landed: each landing takes 1000 off.
    list->delay = 1000.0f * static_cast<float>(list->candies.count) + 999.0f;
    pendingLists.add(list);
    playSound("sounds/bomb_3.mp3");

    if (CandySprite* copy = spawnManager->spawnCandySprite(shown, 0, this)) {
        copy->setScale(pieceScale);
        showEffect(
            copy, centre, 0.7f, 1.0f, false,
            [this, copy, score, centre]() {
                showScoreLabel(score, centre, CandyColor::None);
                copy->explodeSelf(true, 0, nullptr);
            },
            0.0f);
    }

    const bool dark = shown.type == CandyType::Darksphere;
    for (int i = 0; i < list->candies.count; ++i) {
        CandySprite* target = list->candies.items[i];
        // Entries must not be null at this point; nulls appear only later, as beams land.
        target->playAnim("fire", true, nullptr);
        char file[48];
        std::snprintf(file, sizeof file,
                      dark ? "effects/five_line_%d.csb" : "effects/hyper_line_%d.csb",
                      toInt(target->kind.color));
        engine::Node* beam = ArtLoader::loadLayout(file);
        const engine::Vec2 to = target->getPosition();
        beam->setPosition(centre);
        beam->setRotation(pro::Math::getRotation(centre, to));
        // The beam is stretched by distance: a target 256 points away gives a scale of 2.
        beam->setScaleY(centre.distance(to) / 128.0f);
        getLayer(BoardLayer::Effects)->addChild(beam);
        ArtLoader::playTimeline(
            beam, file, "", true, nullptr,
            pro::Math::presentation().range(0, ArtLoader::timelineDuration(file)));
        // The callback keeps the list pointer and an index, so until every beam has landed the
        // list must stay alive and its entries must keep their places. The long delay ensures the
        // first, and writing null instead of removing an entry ensures the second.
        beam->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.7f), engine::CallFunc::create([this, list, i, convertTo]() {
                CandySprite* p = list->candies.items[i];
                // The target may have died or lost its slot during the flight, and is then left
                // alone.
                if (convertTo != ConvertTo::None && isOnBoard(p)) {
                    convertCandy(p, convertTo, 0);
                    list->candies.items[i] = nullptr;
                }
                // With three beams the delay starts at 3999 and the landings bring it to 2999,
                // 1999 and 999. Only the last falls below 1000 and sets the real wait. The spare
                // 999 absorbs the seconds that tick away meanwhile.
                list->delay -= 1000.0f;
                if (list->delay < 1000.0f)
                    list->delay = convertTo != ConvertTo::None ? 0.4f : 0.2f;
            }),
            engine::RemoveSelf::create()));
    }
    return 1;
}
