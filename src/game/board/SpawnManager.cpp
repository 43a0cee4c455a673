/*
 * Hands out pieces, explosion effects and score labels, reusing returned ones before making new
 * ones. A spawn call pops from the stack for its type or id, creates an object if that stack is
 * empty, and resets the state that a previous use may have changed. New pooled objects are
 * retained once and recorded in the owned list, which stays the record of what must be released
 * whether an object is waiting on a stack or in use. Callers give objects back through the
 * matching return method, and clear or the destructor drops the references.
 */
#include "game/board/SpawnManager.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/Node.h"
#include "game/board/ArtLoader.h"
#include "game/board/CandySprites.h"

SpawnManager* SpawnManager::_instance = nullptr;

// Indexed directly by effect id; entry 0 is a placeholder that keeps ids and indexes equal, as
// valid ids start at 1.
const char* const SpawnManager::kEffectFiles[kEffectIds] = {
    "",
    "effects/explode_flame.csb",
    "effects/explode_star.csb",
    "effects/explode_bigflame.csb",
    "effects/explode_flamestar.csb",
    "effects/explode_bigstar.csb",
    "effects/explode_tied.csb",
    "effects/explode_crystal.csb",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

const char* const SpawnManager::kSpriteSheets[17] = {
    "images/img_board.plist",     "images/img_booster.plist",    "images/img_butterfly.plist",
    "images/img_conveyer.plist",  "images/img_darksphere.plist", "images/img_effect.plist",
    "images/img_game.plist",      "images/img_gold.plist",       "images/img_hypercube.plist",
    "images/img_letters.plist",   "images/img_ui_common.plist",  "images/img_ui_dlg.plist",
    "images/img_ui_icons.plist",  "images/img_ui_ingame.plist",  "images/img_ui_level.plist",
    "images/img_ui_mapnav.plist", "images/img_ui_splash.plist",
};

namespace {

// Replays a layout effect's timeline from frame 0 every time it is shown.
class LayoutEffectNode : public engine::Node {
public:
    // The file name is kept with the node because onEnter needs it again at each showing, long
    // after the layout was loaded.
    static LayoutEffectNode* create(const std::string& file) {
        auto* node = engine::createAutoreleased<LayoutEffectNode>();
        node->file = file;
        node->addChild(ArtLoader::loadLayout(file));
        return node;
    }
    // A pooled effect is not rebuilt on reuse, so entering the scene is what restarts its
    // animation. The first child is the layout added in create.
    void onEnter() override {
        engine::Node::onEnter();
        if (!getChildren().empty())
            ArtLoader::playTimeline(getChildren().front(), file, "", false);
    }
    std::string file;
};

constexpr int kMinEffectId = 1;
constexpr int kMaxEffectId = 19;

}  // namespace

SpawnManager* SpawnManager::getInstance() {
    if (!_instance)
        _instance = new SpawnManager();
    return _instance;
}

// The destructor clears the instance pointer, so a later getInstance builds a fresh pool, and a
// second call here deletes null, which does nothing.
void SpawnManager::destroyInstance() {
    delete _instance;
}

SpawnManager::~SpawnManager() {
    // This must come before the loop below: clear releases the waiting objects and strikes them
    // from the owned list, so what remains is the objects in use and none is released twice.
    clear();
    // Pieces still in use (gold, pieces on a board being torn down) go as well; a parent
    // that still holds one keeps it alive with its own reference.
    for (engine::Node* object : owned)
        object->release();
    owned.clear();
    _instance = nullptr;
}

// Objects are created autoreleased, so without this reference a piece taken off its parent would
// be destroyed while the pool still pointed at it. Call it once per object, at creation; reused
// objects are already listed.
void SpawnManager::own(engine::Node* object) {
    object->retain();
    owned.push_back(object);
}

// Releases an object only if it is still listed, which ties each release to one earlier retain.
// The gap is filled with the last entry, so removal shifts nothing but the list keeps no order.
void SpawnManager::releaseOwned(engine::Node* object) {
    for (size_t i = 0; i < owned.size(); ++i) {
        if (owned[i] == object) {
            owned[i] = owned.back();
            owned.pop_back();
            object->release();
            return;
        }
    }
}

void SpawnManager::preloadResources() {
    for (const char* sheet : kSpriteSheets)
        ArtLoader::addSpriteSheet(sheet);
}

CandySprite* SpawnManager::createCandySprite(CandyType t) {
    switch (t) {
        case CandyType::PrimaryGem:
            return ColorCandySprite::create();
        case CandyType::SkyGem:
            return SkyCandySprite::create();
        case CandyType::Butterfly:
            return ButterflyCandySprite::create();
        case CandyType::FlameGem:
            return FlameCandySprite::create();
        case CandyType::StarGem:
            return StarCandySprite::create();
        case CandyType::TiedGem:
            return TiedCandySprite::create();
        case CandyType::Hypercube:
            return HypercubeCandySprite::create();
        case CandyType::Darksphere:
            return DarksphereCandySprite::create();
        // Strengths of one family share a class; the type itself holds the remaining strength. A
        // Rock3 worn down to Rock1 can therefore go on the Rock1 stack and be reused from there.
        case CandyType::Rock1:
        case CandyType::Rock2:
        case CandyType::Rock3:
        case CandyType::Rock4:
        case CandyType::Rock5:
            return RockCandySprite::create();
        case CandyType::Blackhole:
            return BlackholeCandySprite::create();
        case CandyType::Jetstream:
            return JetstreamCandySprite::create();
        case CandyType::Icebomb:
            return IcebombCandySprite::create();
        case CandyType::Crystal1:
        case CandyType::Crystal2:
        case CandyType::Crystal3:
            return CrystalCandySprite::create();
        case CandyType::Wall1:
        case CandyType::Wall2:
        case CandyType::Wall3:
            return WallCandySprite::create();
        case CandyType::Pocket:
            return PocketCandySprite::create();
        case CandyType::Gold:
            return GoldCandySprite::create();
        default:
            return nullptr;
    }
}

CandySprite* SpawnManager::spawnCandySprite(CandyKind k, int extraValue, Board* board) {
    int t = toInt(k.type);
    // Checked before t is used as an index into the piece stacks.
    if (!isPieceType(t))
        return nullptr;
    CandySprite* piece = nullptr;
    while (!piece && piecePools[t].size() > 0)
        piece = piecePools[t].pop();
    if (!piece) {
        piece = createCandySprite(k.type);
        if (!piece)
            return nullptr;
        own(piece);  // the pool's own reference, for the life of the process
    }
    piece->initWithKind(k, extraValue, board);
    // A reused piece may come back rotated or hidden from its last use, so both are reset after
    // initialisation.
    piece->setRotation(0.0f);
    piece->setVisible(true);
    return piece;
}

// Return a piece once per spawn: the stack does not look for duplicates, and a second push would
// give the same piece to two callers. The piece is not detached from its parent here.
void SpawnManager::returnCandySprite(CandySprite* p) {
    if (!p)
        return;
    int t = toInt(p->kind.type);
    if (isPieceType(t))
        piecePools[t].push(p);
}

engine::Node* SpawnManager::createEffect(int id, bool tag) {
    if (id < kMinEffectId || id > kMaxEffectId)
        return nullptr;
    std::string name = kEffectFiles[id];
    if (name.empty())
        return nullptr;
    engine::Node* node = nullptr;
    // The extension picks the kind of node: a name ending in .csb, such as
    // effects/explode_star.csb, becomes a layout that replays on entering, and other names become
    // plain sprites.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csb") == 0)
        node = LayoutEffectNode::create(name);
    else
        node = ArtLoader::createSprite(name);
    if (!node)
        return nullptr;
    if (tag) {
        // The id itself is stored in the pointer-sized user data, not an address. returnEffect
        // reads it back to find the stack, so users of the node must leave its user data alone.
        node->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
        own(node);
    }
    return node;
}

engine::Node* SpawnManager::spawnEffect(int id) {
    if (id < kMinEffectId || id > kMaxEffectId)
        return nullptr;
    engine::Node* node = nullptr;
    while (!node && effectPools[id].size() > 0)
        node = effectPools[id].pop();
    // New effects are made tagged so that they can find their way back to the stack they were
    // asked from.
    return node ? node : createEffect(id, true);
}

void SpawnManager::returnEffect(engine::Node* node) {
    if (!node)
        return;
    auto id = static_cast<int>(reinterpret_cast<std::intptr_t>(node->getUserData()));
    if (id >= kMinEffectId && id <= kMaxEffectId)
        effectPools[id].push(node);
}

engine::Node* SpawnManager::spawnCandyExplosionEffect(ExplosionAnimType a, CandyKind k) {
    // An id outside 1 to 19 passes through as null, so callers must allow for a death without an
    // effect.
    return spawnEffect(explosionEffectId(a, k));
}

engine::Node* SpawnManager::spawnCandyConversionEffect(ConvertTo c, CandyColor color) {
    (void)c;
    (void)color;
    return nullptr;
}

std::string SpawnManager::getCommaString(int value) {
    // Widened before taking the absolute value, because the lowest int has no positive counterpart
    // in int.
    std::string digits = std::to_string(std::abs(static_cast<long long>(value)));
    std::string out;
    // The size of the short first group. For 1234567 it is 1, so commas fall before digits 1 and 4
    // (counting from 0), giving 1,234,567; for 123456 it is 0, and the i > 0 test prevents a
    // leading comma.
    int lead = static_cast<int>(digits.size()) % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (static_cast<int>(i) - lead) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

static void tintLabel(engine::Node* label, int score, CandyColor c) {
    ArtLoader::setLabelText(label, SpawnManager::getCommaString(score));
    int ci = toInt(c);
    // A colour outside the table falls back to entry 0 instead of reading past the array.
    const CandyColorRGB& rgb = gCandyColorRGB[(ci >= 0 && ci < kCandyColorCount) ? ci : 0];
    label->setColor(engine::Color3B(rgb.r, rgb.g, rgb.b));
}

engine::Node* SpawnManager::createScoreLabel(int score, CandyColor c) {
    engine::Node* label = ArtLoader::createLabel("fonts/fnt_commen.fnt", "");
    if (!label)
        return nullptr;
    tintLabel(label, score, c);
    // Scale is set at creation only; reuse in spawnScoreLabel renews the text, tint and opacity.
    label->setScale(0.33f);
    own(label);
    return label;
}

engine::Node* SpawnManager::spawnScoreLabel(int score, CandyColor c) {
    engine::Node* label = nullptr;
    while (!label && labelPool.size() > 0)
        label = labelPool.pop();
    if (!label)
        return createScoreLabel(score, c);
    tintLabel(label, score, c);
    // A label may have been faded out before it was returned, and would otherwise reappear
    // invisible.
    label->setOpacity(255);
    return label;
}

void SpawnManager::returnScoreLabel(engine::Node* label) {
    if (label)
        labelPool.push(label);
}

// Empties the stacks but leaves objects in use listed as owned, so they can still be returned
// later. The loops stop at the null that pop gives for an empty stack, which works because the
// return methods refuse null.
void SpawnManager::clear() {
    for (auto& pool : piecePools) {
        while (CandySprite* p = pool.pop())
            releaseOwned(p);
    }
    for (auto& pool : effectPools) {
        while (engine::Node* n = pool.pop())
            releaseOwned(n);
    }
    while (engine::Node* n = labelPool.pop())
        releaseOwned(n);
}
