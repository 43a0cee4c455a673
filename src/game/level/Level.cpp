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
#include <vector>

#include "engine/platform/Log.h"
#include "game/foundation/TargetCode.h"

namespace {

constexpr const char* kTag = "Level";

using rapidjson::Value;

// Checks of one entry; the first problem is remembered, and every finding is logged or
// handed to the caller's list when there is one.
class EntryCheck {
public:
    EntryCheck(const std::string& source, int number, std::vector<LevelNote>* notes)
        : _source(source), _number(number), _notes(notes) {}

    bool ok() const { return _ok; }

    void failEntry() {
        _ok = false;
        LevelNote n;
        n.kind = LevelNote::Kind::NotAnObject;
        if (_notes)
            _notes->push_back(n);
        else
            engine::logf(engine::LogLevel::Warn, kTag, "%s: level %d %s", _source.c_str(), _number,
                         n.describe().c_str());
    }

    void fail(LevelNote::Kind kind, const char* key, int value = 0, int low = 0) {
        if (!_ok)
            return;
        _ok = false;
        LevelNote n;
        n.kind = kind;
        n.key = key;
        n.value = value;
        n.low = low;
        log(n);
    }

    // A required (or present optional) member; logs when it is missing.
    const Value* member(const Value& obj, const char* key, bool required = true) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) {
            if (required)
                fail(LevelNote::Kind::Missing, key);
            return nullptr;
        }
        return &it->value;
    }

    void integer(const Value& obj, const char* key) {
        const Value* v = member(obj, key);
        if (v && !v->IsInt())
            fail(LevelNote::Kind::NotAnInteger, key);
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
            fail(LevelNote::Kind::NotAGrid, key);
    }

    void scores(const Value& obj, const char* key) {
        const Value* v = member(obj, key);
        if (!v)
            return;
        bool good = v->IsArray() && v->Size() == 3;
        for (rapidjson::SizeType i = 0; good && i < 3; ++i)
            good = (*v)[i].IsInt();
        if (!good)
            fail(LevelNote::Kind::NotScores, key);
    }

    // An array of `size` objects (any size when size is 0) with integer members a and b.
    void records(const Value& obj, const char* key, bool required, rapidjson::SizeType size,
                 const char* a, const char* b) {
        const Value* v = member(obj, key, required);
        if (!v)
            return;
        bool good = v->IsArray() && (size == 0 || v->Size() == size);
        for (rapidjson::SizeType i = 0; good && i < v->Size(); ++i) {
            const Value& r = (*v)[i];
            good = r.IsObject() && r.HasMember(a) && r[a].IsInt() && r.HasMember(b) && r[b].IsInt();
        }
        if (!good)
            fail(LevelNote::Kind::NotRecords, key);
    }

    // Clamps v into [lo, hi], logging once per key when it had to.
    int clamp(int v, int lo, int hi, const char* key) {
        if (v >= lo && v <= hi)
            return v;
        int c = std::clamp(v, lo, hi);
        LevelNote n;
        n.kind = LevelNote::Kind::Clamped;
        n.key = key;
        n.value = v;
        n.low = lo;
        n.high = hi;
        n.used = c;
        log(n);
        return c;
    }

    // A value read otherwise than the file gives it (negative values, relic columns that
    // drop nothing, countdown gems without a number, ...).
    void finding(LevelNote::Kind kind, const char* key) {
        LevelNote n;
        n.kind = kind;
        n.key = key;
        log(n);
    }

private:
    // A caller that takes the notes reports them itself (the editor, as the designer edits);
    // otherwise each is a log line.
    void log(const LevelNote& n) {
        if (_notes)
            _notes->push_back(n);
        else
            engine::logf(engine::LogLevel::Warn, kTag, "%s: level %d: %s", _source.c_str(), _number,
                         n.describe().c_str());
    }

    const std::string& _source;
    int _number;
    std::vector<LevelNote>* _notes;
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
    check.records(entry, "blocks", false, 0, "number", "next");
    check.integer(entry, "movecount");
    check.records(entry, "targets", true, Level::kMaxTargets, "target", "count");
    check.scores(entry, "scores");
    check.integer(entry, "color");
    const Value* gb = check.member(entry, "generateButterflies", false);
    if (gb && !gb->IsBool())
        check.fail(LevelNote::Kind::NotABoolean, "generateButterflies");
    const Value* relics = check.member(entry, "relics", false);
    if (relics && !(relics->IsObject() && optionalMember(*relics, "columns", isIntArray) &&
                    optionalMember(*relics, "atOnce", isInt)))
        check.fail(LevelNote::Kind::BadRelics, "relics");
    const Value* countdown = check.member(entry, "countdown", false);
    if (countdown && !(countdown->IsObject() && countdown->HasMember("start") &&
                       optionalMember(*countdown, "start", isInt) &&
                       optionalMember(*countdown, "perTurn", isInt) &&
                       optionalMember(*countdown, "every", isInt)))
        check.fail(LevelNote::Kind::BadCountdown, "countdown");
    // Checked once every key has its shape, so an entry refused only for its values (too
    // few colours, too many moves) can still be read by a caller that shows them.
    if (check.ok()) {
        int colours =
            std::popcount(unsigned(entry["color"].GetInt()) & ((1u << Level::kMaxColors) - 1));
        if (colours < Level::kMinColors)
            check.fail(LevelNote::Kind::TooFewColours, "color", colours, Level::kMinColors);
    }
    if (check.ok() && entry["movecount"].GetInt() > Level::kMaxMoves)
        check.fail(LevelNote::Kind::TooManyMoves, "movecount", entry["movecount"].GetInt(),
                   Level::kMaxMoves);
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
        check.finding(LevelNote::Kind::RelicColumnsDropped, "relics");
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
        check.finding(LevelNote::Kind::RelicExitsOffRow, "cells");
    if (noNumber)
        check.finding(LevelNote::Kind::CountdownWithoutNumber, "cells");
    if (bigNumber)
        check.finding(LevelNote::Kind::CountdownAbove99, "cells");
}

}  // namespace

std::string LevelNote::describe() const {
    const std::string quoted = "\"" + key + "\" ";
    switch (kind) {
        case Kind::NotAnObject:
            return "is not an object";
        case Kind::Missing:
            return quoted + "is missing";
        case Kind::NotAnInteger:
            return quoted + "is not an integer";
        case Kind::NotAGrid:
            return quoted + "is not an array of 9 arrays of 11 integers";
        case Kind::NotRecords:
            return key == "targets"
                       ? quoted +
                             "is not an array of 2 objects with integer \"target\" and "
                             "\"count\""
                       : quoted +
                             "is not an array of objects with integer \"number\" and "
                             "\"next\"";
        case Kind::NotScores:
            return quoted + "is not an array of 3 integers";
        case Kind::TooFewColours:
            return quoted + "enables " + std::to_string(value) +
                   " colour(s); a level needs at least " + std::to_string(low);
        case Kind::NotABoolean:
            return quoted + "is not a boolean";
        case Kind::BadRelics:
            return quoted +
                   "is not an object with an array of integer \"columns\" and an integer "
                   "\"atOnce\"";
        case Kind::BadCountdown:
            return quoted + "is not an object with integer \"start\" (and \"perTurn\", \"every\")";
        case Kind::TooManyMoves:
            return quoted + "is " + std::to_string(value) + ", more than the " +
                   std::to_string(low) + " the moves box can show";
        case Kind::Clamped:
            return quoted + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
                   std::to_string(high) + ", using " + std::to_string(used);
        case Kind::NegativeValues:
            return quoted + "holds negative values, read as 0";
        case Kind::RelicColumnsDropped:
            return quoted +
                   "names columns that are not in use, twice, or with no cell new gems come in "
                   "at; they drop nothing";
        case Kind::RelicExitsOffRow:
            return quoted + "holds relic exits off the bottom row, read as plain cells";
        case Kind::CountdownWithoutNumber:
            return quoted +
                   "holds countdown gems with no number and the level has no \"countdown\"; "
                   "they are plain gems";
        case Kind::CountdownAbove99:
            return quoted + "holds countdown gems above 99, read as 99";
    }
    return quoted;
}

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

bool Level::init(int levelNumber, const Value& entry, const std::string& source,
                 std::vector<LevelNote>* notes) {
    EntryCheck check(source, levelNumber, notes);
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
        check.finding(LevelNote::Kind::NegativeValues, "cells");
    if (negativeMap)
        check.finding(LevelNote::Kind::NegativeValues, "map");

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
