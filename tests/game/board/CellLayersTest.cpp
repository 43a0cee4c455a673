// A cell's stack of fixed pieces: what is laid at start, and which hits reach which layer.
#include <gtest/gtest.h>

#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "support/BoardFixture.h"

namespace {

// Lists the layer types from the bottom up, so gold comes first wherever it was laid. The expected
// lists in the tests below use the same order.
std::vector<CandyType> stack(const Cell* c) {
    std::vector<CandyType> out;
    for (const FixedCandySprite* f : c->layers)
        out.push_back(f->kind.type);
    return out;
}

}  // namespace

TEST(CellLayers, GoldGoesUnderTheLevelsLayerAndLayersSitInTheFixedLayer) {
    // In a token the first character is the piece and the rest the layer: "##" is a crystal of
    // strength 2 and "U" a pocket. A lone "#" is a hole. Target 19 is what brings the gold.
    BoardFixture f({"R## .U", "# G"}, BoardOptions().withTarget(19, 2));
    EXPECT_EQ(stack(f.cell(0, 0)), (std::vector{CandyType::Gold, CandyType::Crystal2}));
    EXPECT_EQ(stack(f.cell(0, 1)), (std::vector{CandyType::Gold, CandyType::Pocket}));
    EXPECT_FALSE(f.cell(0, 1)->isPocket())
        << "a cell holds a pocket only with the pocket at the bottom";
    // The flag remembers that the level put a pocket here, whatever lies at the bottom of the
    // stack. isPocket() looks at the bottom layer instead, and gold has taken that place, so the
    // two answers differ.
    EXPECT_EQ(f.cell(0, 1)->isPocketCell, 1);
    EXPECT_EQ(f.at(0, 1), nullptr) << "a pocket cell starts without a piece";
    EXPECT_TRUE(stack(f.cell(1, 0)).empty()) << "holes get no gold";
    const FixedCandySprite* crystal = f.cell(0, 0)->topLayer();
    // A layer is a child of the board's fixed layer, not of its cell, so it takes the board's
    // layer scale and the cell's position on the board.
    EXPECT_EQ(crystal->getParent(), f.board().getLayer(BoardLayer::Fixed));
    EXPECT_FLOAT_EQ(crystal->getScale(), f.board().layerScale);
    EXPECT_EQ(crystal->getPosition(), f.board().getCellPos({0, 0}));
}

// Which hits reach the top of the stack: the cell's own piece exploding reaches crystals
// but not walls; an area explosion of the cell reaches walls, and with "all layers" the
// layer below as well; a neighbour's match reaches neither.
TEST(CellLayers, APocketCellHoldsItsPocketAndNoPiece) {
    BoardFixture f({"R *U B"});
    EXPECT_TRUE(f.cell(0, 1)->isPocket());
    EXPECT_FALSE(f.cell(0, 0)->isPocket());
    EXPECT_EQ(f.at(0, 1), nullptr) << "even with a piece code, a pocket cell starts empty";
    // Since the pocket says it is not explodable, even the strongest hit, an area explosion of all
    // layers, leaves it in place.
    EXPECT_FALSE(f.cell(0, 1)->topLayer()->isExplodable());
    f.cell(0, 1)->onSelfExplosion(true);
    EXPECT_TRUE(f.cell(0, 1)->isPocket()) << "pockets are never broken";
}

TEST(CellLayers, HitsReachTheLayersTheirKindAllows) {
    enum Hit { PieceMatch, PieceSpecial, Area, AreaAll, NeighbourMatch };
    // "#" marks give a crystal's strength and "=" marks a wall's. A hit takes one strength: "R==="
    // under an area explosion ends as Wall2, while "R#" under the same hit keeps its crystal until
    // all layers are asked for.
    struct Case {
        const char* token;
        Hit hit;
        std::vector<CandyType> after;
        bool pieceDies;
    } cases[] = {
        {"R#", PieceMatch, {}, true},
        {"R##", PieceMatch, {CandyType::Crystal1}, true},
        {"R###", PieceSpecial, {CandyType::Crystal2}, true},
        {"R=", PieceMatch, {CandyType::Wall1}, true},
        {"R==", PieceSpecial, {CandyType::Wall2}, true},
        {"R=", Area, {}, false},
        {"R===", Area, {CandyType::Wall2}, false},
        {"R#", Area, {CandyType::Crystal1}, false},
        {"R#", AreaAll, {}, false},
        {"R=", NeighbourMatch, {CandyType::Wall1}, false},
        {"R#", NeighbourMatch, {CandyType::Crystal1}, false},
    };
    for (const Case& c : cases) {
        // Hits change the board, so each case gets a new one. The extra "B" is the neighbour whose
        // match the last kind of hit needs.
        BoardFixture f({std::string(c.token) + " B"});
        Cell* cell = f.cell(0, 0);
        CandySprite* piece = f.at(0, 0);
        switch (c.hit) {
            case PieceMatch:
                piece->explode(ExplosionReason::Match, 500, nullptr);
                break;
            case PieceSpecial:
                piece->explode(ExplosionReason::Special, 500, nullptr);
                break;
            case Area:
                // Area hits are given to the cell and not to its piece, which is why the piece is
                // expected to live through them.
                cell->onSelfExplosion(false);
                break;
            case AreaAll:
                cell->onSelfExplosion(true);
                break;
            case NeighbourMatch:
                f.at(0, 1)->explode(ExplosionReason::Match, 500, nullptr);
                break;
        }
        EXPECT_EQ(stack(cell), c.after) << c.token << " hit " << c.hit;
        // The flag can be read after the death because nothing is spawned in between that could
        // reuse the piece and reset it.
        EXPECT_EQ(piece->isDying, c.pieceDies) << c.token << " hit " << c.hit;
    }
}

TEST(CellLayers, AWallOverACrystalYieldsOnlyToAreasAndAllLayersReachesBoth) {
    BoardFixture f({"R# B"});
    Cell* cell = f.cell(0, 0);
    // Lay a wall over the crystal, as a later layer would be.
    auto* wall = static_cast<FixedCandySprite*>(f.board().spawnManager->spawnCandySprite(
        {CandyType::Wall1, CandyColor::None, 0}, 0, &f.board()));
    // Spawning gives a loose piece. It needs its cell pointer, a parent node and a place in the
    // cell's stack, and all three are set by hand here.
    wall->cell = cell;
    f.board().getLayer(BoardLayer::Fixed)->addChild(wall);
    cell->layers.add(wall);

    // The crystal could be broken by this hit if it lay on top. The wall above is not open to it
    // and does not pass it down, so both layers keep their strength.
    cell->onCandyExplosion(ExplosionReason::Match);
    EXPECT_EQ(stack(cell), (std::vector{CandyType::Crystal1, CandyType::Wall1}))
        << "the piece's own explosion stops at the wall";
    // Both layers have strength 1, so one hit that goes through the whole stack is enough to empty
    // it.
    cell->onSelfExplosion(true);
    EXPECT_TRUE(stack(cell).empty())
        << "an area hitting all layers breaks the wall and the crystal";
}

TEST(CellLayers, AMatchHitsTheCrystalAndTheGoldBelowIt) {
    BoardFixture f({"R## B"}, BoardOptions().withTarget(19, 1));
    Cell* cell = f.cell(0, 0);
    auto* gold = static_cast<GoldCandySprite*>(cell->bottomLayer());
    f.at(0, 0)->explode(ExplosionReason::Match, 500, nullptr);
    // One match does two things: it lowers the crystal from 2 to 1 and gives the gold its first
    // hit. The crystal above does not shield the gold, which stays because it needs a second hit.
    EXPECT_EQ(stack(cell), (std::vector{CandyType::Gold, CandyType::Crystal1}));
    EXPECT_EQ(gold->hitCount, 1) << "gold at the bottom takes every hit of its cell";
}

TEST(CellLayers, NeighbourHitsReachRocksAroundAMatchOnly) {
    BoardFixture f({"K2 R K1", ". K1 ."});
    // The rocks are hit once each, so strength decides: the left one goes from 2 to 1, and the two
    // of strength 1 are gone from their slots.
    f.at(0, 1)->explode(ExplosionReason::Match, 500, nullptr);
    EXPECT_EQ(f.at(0, 0)->kind.type, CandyType::Rock1) << "the left rock loses one strength";
    EXPECT_EQ(f.at(0, 2), nullptr) << "the right rock breaks";
    EXPECT_EQ(f.at(1, 1), nullptr) << "the rock below breaks";

    // A fresh board repeats the setup with another reason. The rock of strength 1 is the sharper
    // probe, as a single stray hit would remove it.
    BoardFixture g({"K2 R K1"});
    g.at(0, 1)->explode(ExplosionReason::Special, 500, nullptr);
    EXPECT_EQ(g.at(0, 0)->kind.type, CandyType::Rock2) << "an area explosion does not spill over";
    EXPECT_NE(g.at(0, 2), nullptr);
}

TEST(CellLayers, PropagationFromACornerVisitsItsTwoNeighbours) {
    // Strength 2 makes the number of hits visible: untouched stays Rock2, one hit leaves Rock1 and
    // two would empty the slot. The corner has no cell above or to the left, and those sides must
    // be skipped.
    BoardFixture f({"R K2 .", "K2 K2 .", ". . ."});
    f.cell(0, 0)->propagateToNeighbors();
    EXPECT_EQ(f.at(0, 1)->kind.type, CandyType::Rock1);
    EXPECT_EQ(f.at(1, 0)->kind.type, CandyType::Rock1);
    EXPECT_EQ(f.at(1, 1)->kind.type, CandyType::Rock2) << "diagonal neighbours are not hit";
}
