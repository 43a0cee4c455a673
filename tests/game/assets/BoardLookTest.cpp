// A board holding every piece kind, drawn for real (GLES2 under SDL's offscreen driver)
// from the shipped art, the way a level shows it: the dimmed game background, floor tiles,
// board and block edges, belts, fixed pieces and the movable pieces in their clip.
//
// The check is loose: every cell that holds something must look different from a bare
// floor cell, so a piece whose art fails to load (or is drawn under the floor) shows up.
// With GEMLORE_BOARD_LOOK set to a file name the frame is also written there as a PNG;
// docs/board-look.png is made that way:
//   GEMLORE_BOARD_LOOK=docs/board-look.png build/test/tests/game_tests --gtest_filter=BoardLook.*
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Sprite.h"
#include "game/board/CandySprite.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/foundation/TargetCode.h"
#include "support/BoardFixture.h"

namespace {

// Row by row: the seven primary gems (a butterfly exit on the first), sky gems, flame gems,
// star gems, tied gems and the hypercube, the darksphere and butterflies, rocks 1 to 5 and
// gems on crystals 1 to 3, walls 1 to 3, a pocket and a belt ring, a cloud block (1), and a
// blackhole block (2) beside gems on gold plates. No three in a line and no 2 x 2 square
// share a colour, and no cell is empty, so nothing moves once the board runs.
const std::vector<std::string> kPicture = {
    "M^ G  B  Y  R  O  W  Ms Gs",         //
    "Bs Ys Rs Os Ws Mf Gf Bf Yf",         //
    "Rf Of Wf Mx Gx Bx Yx Rx Ox",         //
    "Wx Mt Gt Bt Yt Rt Ot Wt H",          //
    "D  Mb Gb Bb Yb Rb Ob Wb Rs",         //
    "K1 K2 K3 K4 K5 Y# G## B### Ws",      //
    "O= W== M=== .U G~12 B~9 # R:1 O:1",  //
    "Y# G# M B R~11 Y~10 # G:1 B:1",      //
    "@:2 R:2 G:2 # Y O M W B",
};
// Two gems shown twice (the sky gems of the first row) are hidden after the picture is
// taken, so that their cells give the bare floor of both tile shades.
constexpr int kFloorRow = 0, kFloorCols[2] = {8, 7};
constexpr int kGoldRow = 8;  // gold stays under the gems of this row, from column 4

// The middle half of a cell in the captured frame (rows top first): RGB per pixel.
std::vector<int> cellPixels(const std::vector<uint8_t>& px, int w, int h, const Board& board,
                            int row, int col) {
    const engine::Vec2 c = board.convertToWorldSpace(board.getCellPos({row, col}));
    const float half = board.cellSize.width * 0.25f;
    const float sx = float(w) / 720.0f, sy = float(h) / 1280.0f;
    const int x0 = int((c.x - half) * sx), y0 = int((c.y - half) * sy);
    const int n = int(2 * half * sx);
    std::vector<int> out;
    for (int y = y0; y < y0 + n; ++y) {
        for (int x = x0; x < x0 + n; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            const uint8_t* p =
                &px[(size_t(h - 1 - (inside ? y : 0)) * size_t(w) + size_t(inside ? x : 0)) * 4];
            out.insert(out.end(), {p[0], p[1], p[2]});
        }
    }
    return out;
}

// Mean absolute difference per channel of two cells' pixels.
double difference(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return a.empty() ? 0 : sum / double(a.size());
}

}  // namespace

TEST(BoardLook, EveryPieceKindIsDrawnOverTheFloor) {
    const char* out = std::getenv("GEMLORE_BOARD_LOOK");
    // A gold target lays gold under every cell outside blocks.
    BoardFixture f(kPicture,
                   BoardOptions().withColors(0b1111111).withBlock(1, 0).withBlock(2, 0).withTarget(
                       kTargetCodeGold, 5));
    std::unique_ptr<engine::OffscreenTarget> target =
        engine::OffscreenTarget::create(out ? 720 : 360, out ? 1280 : 640);
    if (!target)
        GTEST_SKIP() << "no GL ES 2 context under SDL's offscreen driver";
    Board& board = f.board();

    // Keep the gold on a few cells only, so the rest of the floor shows.
    for (int i = 0; i < board.rows; ++i) {
        for (int j = 0; j < board.cols; ++j) {
            Cell* cell = f.cell(i, j);
            FixedCandySprite* bottom = cell ? cell->bottomLayer() : nullptr;
            if (!bottom || bottom->kind.type != CandyType::Gold || (i == kGoldRow && j >= 4))
                continue;
            cell->layers.removeAt(0);
            bottom->removeFromParent();
        }
    }
    // The game's background, dimmed as a level shows it.
    engine::Sprite* bg = engine::Sprite::create("images/game_bg.png");
    ASSERT_TRUE(bg);
    bg->setPosition(360, 640);
    bg->setColor(engine::Color3B(75, 75, 75));
    board.getParent()->addChild(bg, -1);

    std::set<CandyType> kinds;
    for (int i = 0; i < board.rows; ++i) {
        for (int j = 0; j < board.cols; ++j) {
            if (CandySprite* p = f.at(i, j))
                kinds.insert(p->kind.type);
            if (Cell* c = f.cell(i, j)) {
                for (int k = 0; k < c->layers.count; ++k)
                    kinds.insert(c->layers.items[k]->kind.type);
            }
        }
    }
    EXPECT_EQ(kinds.size(), 22u) << "every piece type but the unused jetstream and icebomb";

    const std::vector<std::string> before = f.pieces();
    f.step(45);
    EXPECT_EQ(f.pieces(), before) << "the picture holds no match, so nothing moves";
    if (out) {
        EXPECT_TRUE(target->savePNG(out)) << out;
    }

    // Tiles alternate in shade: compare each cell with the bare floor of its own shade.
    for (int col : kFloorCols)
        f.at(kFloorRow, col)->setVisible(false);
    f.step();
    const std::vector<uint8_t> px = target->capture();
    const int w = target->width(), h = target->height();
    std::vector<int> floor[2];
    for (int col : kFloorCols)
        floor[(kFloorRow + col) % 2] = cellPixels(px, w, h, board, kFloorRow, col);
    for (int i = 0; i < board.rows; ++i) {
        for (int j = 0; j < board.cols; ++j) {
            Cell* c = f.cell(i, j);
            if (!c || c->isBlank || (i == kFloorRow && (j == kFloorCols[0] || j == kFloorCols[1])))
                continue;
            EXPECT_GT(difference(cellPixels(px, w, h, board, i, j), floor[(i + j) % 2]), 8.0)
                << "cell (" << i << ", " << j << ") looks like bare floor: its art is not drawn";
        }
    }
}
