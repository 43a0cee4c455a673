// A sky gem wears small wings beside its body, so that it stands out from the primary
// gems; the wings follow the piece through the pool, rebuilds and conversions.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "game/board/CandySprites.h"
#include "game/board/SpawnManager.h"
#include "support/BoardFixture.h"

namespace {

// Counts the children by name instead of looking one up, since a lookup finds the first pair and
// would hide a second.
int wingsOf(const CandySprite* piece) {
    int n = 0;
    for (engine::Node* child : piece->getChildren())
        n += child->getName() == "wings" ? 1 : 0;
    return n;
}

}  // namespace

TEST(SkyGemWings, ASkyGemWearsOnePairFromTheSheetBehindItsBody) {
    BoardFixture f({"Ms G"});
    CandySprite* sky = f.at(0, 0);
    ASSERT_NE(dynamic_cast<SkyCandySprite*>(sky), nullptr);
    ASSERT_EQ(wingsOf(sky), 1);
    engine::Node* wings = sky->getChildByName("wings");
    EXPECT_NE(dynamic_cast<engine::Sprite*>(wings), nullptr) << "drawn from the real frame";
    // A child with a negative order is drawn before its parent's own content and before the
    // children at 0 and above.
    EXPECT_LT(wings->getLocalZOrder(), 0) << "behind the body";
    EXPECT_EQ(wingsOf(f.at(0, 1)), 0) << "a primary gem has none";

    // Two redraws in a row: if each added wings without removing or keeping the old ones, the
    // count would be 3.
    sky->updateImage();
    sky->updateImage();
    EXPECT_EQ(wingsOf(sky), 1) << "rebuilding the body keeps one pair";
}

TEST(SkyGemWings, AReusedSkyGemStillWearsOnePair) {
    BoardFixture f({"Ms ."});
    CandySprite* sky = f.at(0, 0);
    // A silent death puts the piece into the pool at once, so the spawn below can get it back
    // without a frame in between. The wings must be neither lost nor doubled on the way.
    sky->explodeSelf(true, 0, nullptr);
    CandySprite* again = f.board().spawnManager->spawnCandySprite(
        {CandyType::SkyGem, CandyColor::Color3, 0}, 0, &f.board());
    ASSERT_EQ(again, sky) << "the pool hands the same piece back";
    EXPECT_EQ(wingsOf(again), 1);
}

TEST(SkyGemWings, APieceThatStopsBeingASkyGemLosesItsWings) {
    BoardFixture f({"Ms Gs"});
    // The converted piece is checked through the returned pointer, because the caller should not
    // assume that it is the object passed in.
    CandySprite* made = f.board().convertCandy(f.at(0, 0), ConvertTo::Flame, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind.type, CandyType::FlameGem);
    EXPECT_EQ(wingsOf(made), 0) << "a sky gem made into a flame gem";

    CandySprite* sky = f.at(0, 1);
    // The object remains a SkyCandySprite while its kind says primary gem. Wings therefore have to
    // follow the kind at each redraw, not the class.
    sky->kind.type = CandyType::PrimaryGem;
    sky->updateImage();
    EXPECT_EQ(wingsOf(sky), 0) << "the same object redrawn as another kind";
}
