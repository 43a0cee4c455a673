// The pieces' fixed answers, by type: which move, explode, pass explosions on, ride belts
// and stop the lines of gold levels. The table reads across the piece families:
//
//   family         fixed explodable movable byNeighbour toNeighbours conveyable goldBlockable
//   crystal          y      y          -        -            -           -           -
//   wall             y      y          -        -            -           -           -   (areas
//   only) gold, pocket     y      -          -        -            -           -           - gems
//   1-5         -      y          y        -            y           y           - tied gem -      y
//   -        -            -           -           - hyper, dark      -      y          y        -
//   y           y           - rock             -      y          -        y            - y y
//   blackhole        -      -          -        -            -           -           y
//   jetstream        -      -          -        -            -           y           y
//   icebomb          -      y          y        -            -           y           -
#include "game/rules/Game.h"

namespace rules {

namespace {

bool isRock(CandyType t) {
    return t >= CandyType::Rock1 && t <= CandyType::Rock5;
}
bool isGemFamily(CandyType t) {
    return t >= CandyType::PrimaryGem && t <= CandyType::StarGem;
}
bool isFive(CandyType t) {
    return t == CandyType::Hypercube || t == CandyType::Darksphere;
}

}  // namespace

bool Game::isFixed(CandyType t) {
    return t >= CandyType::Crystal1 && t <= CandyType::Gold;
}

bool Game::isExplodable(CandyType t) {
    switch (t) {
        case CandyType::Gold:
        case CandyType::Pocket:
        case CandyType::Blackhole:
        case CandyType::Jetstream:
            return false;
        default:
            return t != CandyType::None;
    }
}

bool Game::isMovable(CandyType t) {
    return isGemFamily(t) || isFive(t) || t == CandyType::Icebomb;
}

bool Game::isExplodableByNeighbour(CandyType t) {
    return isRock(t);
}

bool Game::isEffectiveToNeighbours(CandyType t) {
    return isGemFamily(t) || isFive(t);
}

bool Game::isConveyable(CandyType t) {
    return isGemFamily(t) || isFive(t) || isRock(t) || t == CandyType::Jetstream ||
           t == CandyType::Icebomb;
}

bool Game::isGoldBlockable(CandyType t) {
    return isRock(t) || t == CandyType::Blackhole || t == CandyType::Jetstream;
}

bool Game::isOnlyBySpecials(CandyType t) {
    return t >= CandyType::Wall1 && t <= CandyType::Wall3;
}

bool Game::isLayout(CandyType t) {
    switch (t) {
        case CandyType::PrimaryGem:
        case CandyType::SkyGem:
        case CandyType::Butterfly:
        case CandyType::FlameGem:
        case CandyType::StarGem:
        case CandyType::TiedGem:
        case CandyType::Hypercube:
        case CandyType::Darksphere:
        case CandyType::Blackhole:
        case CandyType::Crystal1:
        case CandyType::Crystal2:
        case CandyType::Crystal3:
        case CandyType::Gold:
            return true;
        default:
            return false;
    }
}

}  // namespace rules
