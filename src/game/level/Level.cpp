// Level loading: one entry of the level pack into the Level's tables.
//
// The entry is checked whole before anything is read, so that a malformed entry is
// refused with one log line naming the level and the key and no half-read level
// escapes. Values of the right shape but outside their range are clamped (with a line).
// The later ideas' keys ("relics", "countdown") are optional; old entries never have them.
#include "game/level/Level.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <bit>
#include <string>

#include "engine/platform/Log.h"
#include "game/foundation/TargetCode.h"

namespace {

constexpr const char* kTag = "Level";

using rapidjson::Value;

// Checks of one entry; the first problem is logged and remembered.
class EntryCheck {
public:
    EntryCheck(const std::string& source, int number) : _source(source), _number(number) {}

    bool ok() const { return _ok; }

    void failEntry() {
        _ok = false;
        engine::logf(engine::LogLevel::Warn, kTag, "%s: level %d is not an object", _source.c_str(),
                     _number);
    }

    void fail(const char* key, const char* problem) {
        if (!_ok)
            return;
        _ok = false;
        engine::logf(engine::LogLevel::Warn, kTag, "%s: level %d: \"%s\" %s", _source.c_str(),
                     _number, key, problem);
    }

    // A required (or present optional) member; logs when it is missing.
    const Value* member(const Value& obj, const char* key, bool required = true) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) {
            if (required)
                fail(key, "is missing");
            return nullptr;
        }
        return &it->value;
    }

    void integer(const Value& obj, const char* key) {
        const Value* v = member(obj, key);
        if (v && !v->IsInt())
            fail(key, "is not an integer");
    }

    void grid(const Value& obj, const char* key) {
        const Value* v = member(obj, key);
        if (!v)
            return;
        bool good = v->IsArray() && v->Size() == Level::kMaxRows;
        for (rapidjson::SizeType i = 0; good && i < v->Size(); ++i) {
            const Value& row = (*v)[i];
            good = row.IsArray() && row.Size() == Level::kMaxCols;
            for (rapidjson::SizeType j = 0; good && j < row.Size(); ++j)
                good = row[j].IsInt();
        }
        if (!good)
            fail(key, "is not an array of 9 arrays of 11 integers");
    }

    void integerArray(const Value& obj, const char* key, rapidjson::SizeType size,
                      const char* problem) {
        const Value* v = member(obj, key);
        if (!v)
            return;
        bool good = v->IsArray() && v->Size() == size;
        for (rapidjson::SizeType i = 0; good && i < size; ++i)
            good = (*v)[i].IsInt();
        if (!good)
            fail(key, problem);
    }

    // An array of `size` objects (any size when size is 0) with integer members a and b.
    void records(const Value& obj, const char* key, bool required, rapidjson::SizeType size,
                 const char* a, const char* b, const char* problem) {
        const Value* v = member(obj, key, required);
        if (!v)
            return;
        bool good = v->IsArray() && (size == 0 || v->Size() == size);
        for (rapidjson::SizeType i = 0; good && i < v->Size(); ++i) {
            const Value& r = (*v)[i];
            good = r.IsObject() && r.HasMember(a) && r[a].IsInt() && r.HasMember(b) && r[b].IsInt();
        }
        if (!good)
            fail(key, problem);
    }

    // Clamps v into [lo, hi], logging once per key when it had to.
    int clamp(int v, int lo, int hi, const char* key) {
        if (v >= lo && v <= hi)
            return v;
        int c = std::clamp(v, lo, hi);
        engine::logf(engine::LogLevel::Warn, kTag,
                     "%s: level %d: \"%s\" %d is outside %d to %d, using %d", _source.c_str(),
                     _number, key, v, lo, hi, c);
        return c;
    }

    void note(const char* key, const char* what) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: level %d: \"%s\" %s", _source.c_str(),
                     _number, key, what);
    }

private:
    const std::string& _source;
    int _number;
    bool _ok = true;
};

bool isInt(const Value& v) {
    return v.IsInt();
}

bool isIntArray(const Value& v) {
    if (!v.IsArray())
        return false;
    for (const Value& x : v.GetArray()) {
        if (!x.IsInt())
            return false;
    }
    return true;
}

// Whether obj's member `key` is absent or of the shape `good` accepts.
bool optionalMember(const Value& obj, const char* key, bool (*good)(const Value&)) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() || good(it->value);
}

bool checkEntry(const Value& entry, EntryCheck& check) {
    if (!entry.IsObject()) {
        check.failEntry();
        return false;
    }
    check.integer(entry, "Height");
    check.integer(entry, "Width");
    check.grid(entry, "cells");
    check.grid(entry, "map");
    check.records(entry, "blocks", false, 0, "number", "next",
                  "is not an array of objects with integer \"number\" and \"next\"");
    check.integer(entry, "movecount");
    if (check.ok() && entry["movecount"].GetInt() > Level::kMaxMoves) {
        const std::string problem = "is " + std::to_string(entry["movecount"].GetInt()) +
                                    ", more than the " + std::to_string(Level::kMaxMoves) +
                                    " the moves box can show";
        check.fail("movecount", problem.c_str());
    }
    check.records(entry, "targets", true, Level::kMaxTargets, "target", "count",
                  "is not an array of 2 objects with integer \"target\" and \"count\"");
    check.integerArray(entry, "scores", 3, "is not an array of 3 integers");
    check.integer(entry, "color");
    if (check.ok()) {
        int colours =
            std::popcount(unsigned(entry["color"].GetInt()) & ((1u << Level::kMaxColors) - 1));
        if (colours < Level::kMinColors) {
            std::string problem = "enables " + std::to_string(colours) +
                                  " colour(s); a level needs at least " +
                                  std::to_string(Level::kMinColors);
            check.fail("color", problem.c_str());
        }
    }
    const Value* gb = check.member(entry, "generateButterflies", false);
    if (gb && !gb->IsBool())
        check.fail("generateButterflies", "is not a boolean");
    const Value* relics = check.member(entry, "relics", false);
    if (relics && !(relics->IsObject() && optionalMember(*relics, "columns", isIntArray) &&
                    optionalMember(*relics, "atOnce", isInt))) {
        check.fail("relics",
                   "is not an object with an array of integer \"columns\" and an integer "
                   "\"atOnce\"");
    }
    const Value* countdown = check.member(entry, "countdown", false);
    if (countdown && !(countdown->IsObject() && countdown->HasMember("start") &&
                       optionalMember(*countdown, "start", isInt) &&
                       optionalMember(*countdown, "perTurn", isInt) &&
                       optionalMember(*countdown, "every", isInt))) {
        check.fail("countdown",
                   "is not an object with integer \"start\" (and \"perTurn\", \"every\")");
    }
    return check.ok();
}

// The relic source: columns in use are kept once each, in file order, and each must hold
// a cell new pieces come in at (its topmost one drops the relics); at most 4 at once.
void readRelics(const Value& entry, Level& level, EntryCheck& check) {
    RelicSource& r = level.relics;
    r = RelicSource{};
    auto it = entry.FindMember("relics");
    if (it == entry.MemberEnd())
        return;
    r.active = true;
    auto atOnce = it->value.FindMember("atOnce");
    r.atOnce =
        atOnce == it->value.MemberEnd()
            ? 1
            : check.clamp(atOnce->value.GetInt(), 1, RelicSource::kMaxAtOnce, "relics.atOnce");
    auto columns = it->value.FindMember("columns");
    if (columns == it->value.MemberEnd())
        return;
    int dropped = 0;
    for (const Value& v : columns->value.GetArray()) {
        const int c = v.GetInt();
        pro::IntVec2 entryCell = pro::IntVec2::MINUS_ONE;
        for (int i = 0; c >= 0 && c < level.cols && i < level.rows; ++i) {
            if (!level.cells[i][c].isBlank && level.cells[i][c].isSource) {
                entryCell = {i, c};
                break;
            }
        }
        bool twice = false;
        for (int k = 0; k < r.columnCount; ++k)
            twice |= r.columns[k] == c;
        if (entryCell == pro::IntVec2::MINUS_ONE || twice ||
            r.columnCount == RelicSource::kMaxColumns) {
            ++dropped;
            continue;
        }
        r.columns[r.columnCount] = c;
        r.entries[r.columnCount] = entryCell;
        ++r.columnCount;
    }
    if (dropped > 0)
        check.note("relics",
                   "names columns that are not in use, twice, or with no cell new gems come "
                   "in at; they drop nothing");
}

void readCountdown(const Value& entry, Level& level, EntryCheck& check) {
    CountdownRule& rule = level.countdown;
    rule = CountdownRule{};
    auto it = entry.FindMember("countdown");
    if (it == entry.MemberEnd())
        return;
    const Value& v = it->value;
    auto optional = [&v](const char* key, int otherwise) {
        auto m = v.FindMember(key);
        return m == v.MemberEnd() ? otherwise : m->value.GetInt();
    };
    rule.start = check.clamp(v["start"].GetInt(), 1, CountdownRule::kMaxStart, "countdown.start");
    rule.perTurn =
        check.clamp(optional("perTurn", 1), 0, CountdownRule::kMaxPerTurn, "countdown.perTurn");
    rule.every = check.clamp(optional("every", 1), 1, CountdownRule::kMaxStart, "countdown.every");
}

// What the later ideas make of the grid, once the sources are known: relic exits (bottom
// row, relic levels), relic columns, and the number each countdown gem starts from.
void deriveIdeas(const Value& entry, Level& level, EntryCheck& check) {
    readRelics(entry, level, check);
    readCountdown(entry, level, check);
    for (int k = 0; k < level.targetCount; ++k)
        level.relics.active |= level.targets[k].code == kTargetCodeRelic;
    for (int i = 0; i < level.rows; ++i) {
        for (int j = 0; j < level.cols; ++j) {
            const CellInfo& c = level.cells[i][j];
            level.relics.active |= !c.isBlank && c.pieceCode == kPieceCodeRelic;
        }
    }
    if (level.relics.active && level.relics.atOnce == 0)
        level.relics.atOnce = 1;  // relics placed or asked for, no "relics": one at a time
    bool offRow = false, noNumber = false, bigNumber = false;
    for (int i = 0; i < Level::kMaxRows; ++i) {
        for (int j = 0; j < Level::kMaxCols; ++j) {
            CellInfo& c = level.cells[i][j];
            const bool inUse = i < level.rows && j < level.cols && !c.isBlank;
            // In a level without relics the code is the plain cell it always was.
            if (c.isRelicExit && (!level.relics.active || !inUse || i != level.rows - 1)) {
                offRow |= level.relics.active && inUse;
                c.isRelicExit = false;
            }
            c.countdown = 0;
            if (!inUse || !isCountdownCode(c.pieceCode))
                continue;
            int number = c.extraValue > 0 ? c.extraValue : level.countdown.start;
            bigNumber |= number > CountdownRule::kMaxStart;
            c.countdown = std::min(number, CountdownRule::kMaxStart);
            noNumber |= number == 0;
        }
    }
    if (offRow)
        check.note("cells", "holds relic exits off the bottom row, read as plain cells");
    if (noNumber)
        check.note("cells",
                   "holds countdown gems with no number and the level has no \"countdown\"; "
                   "they are plain gems");
    if (bigNumber)
        check.note("cells", "holds countdown gems above 99, read as 99");
}

}  // namespace

void CellInfo::setValues(int r, int c, int cellValue, int mapValue) {
    *this = CellInfo{};
    row = r;
    col = c;
    int kind = cellValue % 10;
    isBlank = kind == 1 || kind == 2;
    isOpen = kind == 1;
    isButterflySpawn = kind == 3;
    isButterflyExit = kind == 4;
    isRelicExit = kind == kKindRelicExit;  // kept by the loader on a relic level's bottom row
    layerCode = (cellValue / 10) % 100;
    pieceCode = (cellValue / 1000) % 100;
    extraValue = cellValue / 100000;
    blockNumber = mapValue / 100;
    conveyer = static_cast<ConveyerType>(mapValue % 100);
}

void Level::setColors(int mask) {
    colorCount = 0;
    for (int k = 0; k < kMaxColors; ++k) {
        colors[k] = colorBackup[k] = CandyColor::None;
    }
    for (int k = 0; k < kMaxColors; ++k) {
        if (mask & (1 << k)) {
            colors[colorCount] = colorBackup[colorCount] = static_cast<CandyColor>(k + 1);
            ++colorCount;
        }
    }
    // resetfillcolor() restores this count, also when bonus time never widened the set.
    savedColorCount = colorCount;
}

bool Level::init(int levelNumber, const Value& entry, const std::string& source) {
    EntryCheck check(source, levelNumber);
    if (!checkEntry(entry, check))
        return false;

    // 1. Number and size.
    forceSuccess = false;
    number = levelNumber;
    rows = check.clamp(entry["Height"].GetInt(), 1, kMaxRows, "Height");
    cols = check.clamp(entry["Width"].GetInt(), 1, kMaxCols, "Width");

    // 2. The grid; every one of the 99 positions is read whatever the size in use.
    const Value& cellValues = entry["cells"];
    const Value& mapValues = entry["map"];
    bool negativeCell = false, negativeMap = false;
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            int v = cellValues[i][j].GetInt();
            int m = mapValues[i][j].GetInt();
            negativeCell |= v < 0;
            negativeMap |= m < 0;
            cells[i][j].setValues(i, j, std::max(v, 0), std::max(m, 0));
        }
    }
    if (negativeCell)
        check.note("cells", "holds negative values, read as 0");
    if (negativeMap)
        check.note("map", "holds negative values, read as 0");

    // 3. Blocks: a record counts when its number is positive and "next" is not negative.
    blocks.removeAll();
    auto blockList = entry.FindMember("blocks");
    if (blockList != entry.MemberEnd()) {
        for (const Value& b : blockList->value.GetArray()) {
            BlockInfo info{b["number"].GetInt(), b["next"].GetInt()};
            if (info.number > 0 && info.next >= 0)
                blocks.add(info);
        }
    }

    // 4. Moves. Every level is limited by moves; at least one, or the level would be lost
    // before it starts (and the butterfly rate would divide by zero).
    isMoveLimited = true;
    moveCount = check.clamp(entry["movecount"].GetInt(), 1, kMaxMoves, "movecount");

    // 5. Targets: an entry with an unknown code or no count takes no slot.
    targetCount = 0;
    hasGoldTarget = false;
    for (int k = 0; k < kMaxTargets; ++k) {
        targets[k] = workTargets[k] = LevelTarget{};
    }
    for (const Value& t : entry["targets"].GetArray()) {
        int code = t["target"].GetInt();
        int count = t["count"].GetInt();
        if (!isTargetCode(code) || count <= 0)
            continue;
        targets[targetCount] = workTargets[targetCount] = LevelTarget{code, count, count};
        ++targetCount;
        if (code == kTargetCodeGold)
            hasGoldTarget = true;
    }

    // 6. Star thresholds.
    for (int k = 0; k < 3; ++k) {
        scores[k] = check.clamp(entry["scores"][k].GetInt(), 0, 1 << 30, "scores");
    }

    // 7. Colours.
    setColors(entry["color"].GetInt());

    // 8. Butterflies: the rate spreads a butterfly target's count over the moves.
    auto gb = entry.FindMember("generateButterflies");
    generateButterflies = gb != entry.MemberEnd() && gb->value.GetBool();
    butterflyRate = 0.0f;
    if (generateButterflies) {
        for (int k = 0; k < targetCount; ++k) {
            if (targets[k].code == kTargetCodeButterfly) {
                butterflyRate = static_cast<float>(targets[k].remaining) / moveCount;
            }
        }
    }
    if (butterflyRate < 1.0f)
        butterflyRate = 1.0f;

    // 9. Derived data and listeners start empty.
    conveyerPaths.removeAll();
    onTargetChanged = nullptr;
    onScoreChanged = nullptr;
    onRemainChanged = nullptr;

    initConstruct();
    // 10. The later ideas: relics and their exits, countdown gems (they need the sources).
    deriveIdeas(entry, *this, check);
    reset();
    return true;
}
