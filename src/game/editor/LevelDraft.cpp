/*
 * Converts a level draft between its packed integers, a JSON value and the pack's text. The cell
 * accessors take a number apart, change one field and put it together again. read() lets
 * Level::init judge an entry before copying it into a draft, while toJson() and toText() go the
 * other way from the same fields. Those two list the keys separately, so a key added to the format
 * has to be handled in both of them and in read().
 */
#include "game/editor/LevelDraft.h"

#include <rapidjson/document.h>

#include "game/level/Level.h"

namespace {

using rapidjson::Value;
using Allocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;

// A cell value's digits: units kind, tens and hundreds layer, thousands and ten-thousands
// piece, the rest the parameter (CellInfo::setValues reads them the same way).
struct CellDigits {
    // 1203014 splits into kind 4, layer 1, piece 3 and extra 12, and value() packs these back into
    // 1203014.
    int kind, layer, piece, extra;
    explicit CellDigits(int v)
        : kind(v % 10), layer((v / 10) % 100), piece((v / 1000) % 100), extra(v / 100000) {}
    // Nothing is clamped here, so a field wider than its digits carries into the next one: layer
    // 100 adds 1000, which reads back as one more piece. Callers keep kind within 0-9 and layer
    // and piece within 0-99.
    int value() const { return kind + layer * 10 + piece * 1000 + extra * 100000; }
};

// Negative values (which the loader reads as 0) are kept as they are until a field of the
// cell is written; then the cell is rebuilt from its fields as the game read them.
int digitsOf(int v) {
    return v < 0 ? 0 : v;
}

// Writes one key with its grid, a row a line. The text ends at the closing bracket without a comma
// or line break, so the caller adds the separator.
void appendGrid(std::string& out, const char* key,
                const int (&grid)[LevelDraft::kRows][LevelDraft::kCols]) {
    out += "    \"";
    out += key;
    out += "\": [\n";
    for (int i = 0; i < LevelDraft::kRows; ++i) {
        out += "      [";
        for (int j = 0; j < LevelDraft::kCols; ++j) {
            if (j)
                out += ',';
            out += std::to_string(grid[i][j]);
        }
        // The last row gets no comma, since JSON allows none before a closing bracket.
        out += i + 1 < LevelDraft::kRows ? "],\n" : "]\n";
    }
    out += "    ]";
}

// Builds the grid as an array of row arrays. The memory comes from the caller's allocator, which
// must outlive the returned value.
Value gridValue(const int (&grid)[LevelDraft::kRows][LevelDraft::kCols], Allocator& a) {
    Value rows(rapidjson::kArrayType);
    for (const auto& row : grid) {
        Value r(rapidjson::kArrayType);
        for (int v : row)
            r.PushBack(v, a);
        // PushBack moves the row and leaves r null, so a new r is made for each row.
        rows.PushBack(r, a);
    }
    return rows;
}

}  // namespace

int LevelDraft::kind(int row, int col) const {
    return contains(row, col) ? CellDigits(digitsOf(cells[row][col])).kind : 0;
}
void LevelDraft::setKind(int row, int col, int k) {
    if (!contains(row, col))
        return;
    // Unpacking goes through digitsOf, so writing to a cell that holds -5 starts from 0 and the
    // old negative number is lost.
    CellDigits d(digitsOf(cells[row][col]));
    d.kind = k;
    cells[row][col] = d.value();
}
int LevelDraft::layer(int row, int col) const {
    return contains(row, col) ? CellDigits(digitsOf(cells[row][col])).layer : 0;
}
void LevelDraft::setLayer(int row, int col, int l) {
    if (!contains(row, col))
        return;
    CellDigits d(digitsOf(cells[row][col]));
    d.layer = l;
    cells[row][col] = d.value();
}
int LevelDraft::piece(int row, int col) const {
    return contains(row, col) ? CellDigits(digitsOf(cells[row][col])).piece : 0;
}
void LevelDraft::setPiece(int row, int col, int p) {
    if (!contains(row, col))
        return;
    CellDigits d(digitsOf(cells[row][col]));
    d.piece = p;
    cells[row][col] = d.value();
}
int LevelDraft::extra(int row, int col) const {
    return contains(row, col) ? CellDigits(digitsOf(cells[row][col])).extra : 0;
}
void LevelDraft::setExtra(int row, int col, int e) {
    if (!contains(row, col))
        return;
    CellDigits d(digitsOf(cells[row][col]));
    d.extra = e;
    cells[row][col] = d.value();
}
// A map value is the block number times 100 plus the belt tile: 203 is block 2 with belt 3.
int LevelDraft::block(int row, int col) const {
    return contains(row, col) ? digitsOf(map[row][col]) / 100 : 0;
}
void LevelDraft::setBlock(int row, int col, int b) {
    // Keeps the two belt digits: 203 with block 5 becomes 503.
    if (contains(row, col))
        map[row][col] = b * 100 + digitsOf(map[row][col]) % 100;
}
ConveyerType LevelDraft::belt(int row, int col) const {
    return contains(row, col) ? static_cast<ConveyerType>(digitsOf(map[row][col]) % 100)
                              : ConveyerType::None;
}
void LevelDraft::setBelt(int row, int col, ConveyerType t) {
    // The integer division drops the old belt digits before the new ones are added: 203 with belt
    // 7 becomes 207. A belt value of 100 or more would run into the block number.
    if (contains(row, col))
        map[row][col] = digitsOf(map[row][col]) / 100 * 100 + static_cast<int>(t);
}

// Returns the first record with that number, so a later duplicate is not found. The pointer leads
// into the blocks vector and is no longer valid once the vector reallocates or the record is
// erased.
const BlockInfo* LevelDraft::blockRecord(int number) const {
    for (const BlockInfo& b : blocks)
        if (b.number == number)
            return &b;
    return nullptr;
}

void LevelDraft::toJson(Value& out, Allocator& a) const {
    // SetObject discards whatever the value held, so the result has only the draft's keys.
    out.SetObject();
    out.AddMember("Height", height, a);
    out.AddMember("Width", width, a);
    out.AddMember("cells", gridValue(cells, a), a);
    out.AddMember("map", gridValue(map, a), a);
    // Without blocks the key is left out altogether instead of being written as an empty array.
    if (!blocks.empty()) {
        Value list(rapidjson::kArrayType);
        for (const BlockInfo& b : blocks) {
            Value r(rapidjson::kObjectType);
            r.AddMember("number", b.number, a);
            r.AddMember("next", b.next, a);
            list.PushBack(r, a);
        }
        out.AddMember("blocks", list, a);
    }
    out.AddMember("movecount", moveCount, a);
    Value list(rapidjson::kArrayType);
    for (const Target& t : targets) {
        Value r(rapidjson::kObjectType);
        r.AddMember("target", t.code, a);
        r.AddMember("count", t.count, a);
        list.PushBack(r, a);
    }
    out.AddMember("targets", list, a);
    Value s(rapidjson::kArrayType);
    for (int v : scores)
        s.PushBack(v, a);
    out.AddMember("scores", s, a);
    out.AddMember("color", colorMask, a);
    if (generateButterflies)
        out.AddMember("generateButterflies", true, a);
    // The has flags decide which parts appear, not their values, so an atOnce that equals the
    // default is still written if the entry had it.
    if (relics.present) {
        Value r(rapidjson::kObjectType);
        if (relics.hasAtOnce)
            r.AddMember("atOnce", relics.atOnce, a);
        if (relics.hasColumns) {
            Value c(rapidjson::kArrayType);
            for (int v : relics.columns)
                c.PushBack(v, a);
            r.AddMember("columns", c, a);
        }
        out.AddMember("relics", r, a);
    }
    if (countdown.present) {
        Value c(rapidjson::kObjectType);
        if (countdown.hasEvery)
            c.AddMember("every", countdown.every, a);
        if (countdown.hasPerTurn)
            c.AddMember("perTurn", countdown.perTurn, a);
        // A countdown always carries its start; only the other two keys are optional.
        c.AddMember("start", countdown.start, a);
        out.AddMember("countdown", c, a);
    }
}

// Text is put together by hand because key order, spacing and line breaks are part of the result.
// Changing any of them changes the bytes of a rewritten pack.
std::string LevelDraft::toText() const {
    auto n = [](int v) { return std::to_string(v); };
    std::string out = "  {\n";
    out += "    \"Height\": " + n(height) + ",\n";
    out += "    \"Width\": " + n(width) + ",\n";
    appendGrid(out, "cells", cells);
    out += ",\n";
    appendGrid(out, "map", map);
    out += ",\n";
    if (!blocks.empty()) {
        out += "    \"blocks\": [";
        for (size_t k = 0; k < blocks.size(); ++k) {
            out += k ? ", " : "";
            out += "{\"number\": " + n(blocks[k].number) + ", \"next\": " + n(blocks[k].next) + "}";
        }
        out += "],\n";
    }
    out += "    \"movecount\": " + n(moveCount) + ",\n";
    out += "    \"targets\": [{\"target\": " + n(targets[0].code) +
           ", \"count\": " + n(targets[0].count) + "}, {\"target\": " + n(targets[1].code) +
           ", \"count\": " + n(targets[1].count) + "}],\n";
    out += "    \"scores\": [" + n(scores[0]) + ", " + n(scores[1]) + ", " + n(scores[2]) + "],\n";
    // The colour line ends without a comma. Each optional key after it brings its own leading
    // comma and line break, so any combination of them leaves valid JSON.
    out += "    \"color\": " + n(colorMask);
    if (generateButterflies)
        out += ",\n    \"generateButterflies\": true";
    // The generator writes these objects with their keys sorted.
    if (relics.present) {
        std::string parts;
        if (relics.hasAtOnce)
            parts += "\"atOnce\": " + n(relics.atOnce);
        if (relics.hasColumns) {
            // The separator is needed only if atOnce was written before the columns.
            parts += parts.empty() ? "" : ", ";
            parts += "\"columns\": [";
            for (size_t k = 0; k < relics.columns.size(); ++k)
                parts += (k ? ", " : "") + n(relics.columns[k]);
            parts += "]";
        }
        out += ",\n    \"relics\": {" + parts + "}";
    }
    if (countdown.present) {
        std::string parts;
        // These parts can end in a comma because start always follows them.
        if (countdown.hasEvery)
            parts += "\"every\": " + n(countdown.every) + ", ";
        if (countdown.hasPerTurn)
            parts += "\"perTurn\": " + n(countdown.perTurn) + ", ";
        parts += "\"start\": " + n(countdown.start);
        out += ",\n    \"countdown\": {" + parts + "}";
    }
    out += "\n  }";
    return out;
}

std::string LevelDraft::toFileText() const {
    return "{\"levels\": [\n" + toText() + "\n]}\n";
}

std::optional<LevelDraft> LevelDraft::read(const Value& entry, const std::string& source,
                                           int number, std::vector<LevelNote>* notes) {
    // The loader judges the entry; what it accepts, or refuses only for a value, has every
    // key in its shape.
    Level level;
    // Findings are gathered in a list of their own, so the check of the last note below can't pick
    // up one the caller already had in notes.
    std::vector<LevelNote> found;
    const bool accepted = level.init(number, entry, source, &found);
    // On a refusal the last note decides: the entry is still read if that note refuses a value,
    // but not if there are no notes at all.
    const bool readable = accepted || (!found.empty() && found.back().refusesValue());
    // Notes are handed over before the early return, so the caller also learns why an entry could
    // not be read. A null notes skips this.
    if (notes)
        notes->insert(notes->end(), found.begin(), found.end());
    if (!readable)
        return std::nullopt;
    LevelDraft d;
    // From here on keys and types are used unchecked. RapidJSON asserts on a missing key or a
    // wrong type, so this copying must stay behind the readable test.
    d.height = entry["Height"].GetInt();
    d.width = entry["Width"].GetInt();
    // The full 9 x 11 grid is read whatever Height and Width say, so numbers outside the used area
    // survive a save.
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kCols; ++j) {
            d.cells[i][j] = entry["cells"][i][j].GetInt();
            d.map[i][j] = entry["map"][i][j].GetInt();
        }
    }
    if (auto b = entry.FindMember("blocks"); b != entry.MemberEnd())
        for (const Value& r : b->value.GetArray())
            d.blocks.push_back(BlockInfo{r["number"].GetInt(), r["next"].GetInt()});
    d.moveCount = entry["movecount"].GetInt();
    for (int k = 0; k < 2; ++k)
        d.targets[k] =
            Target{entry["targets"][k]["target"].GetInt(), entry["targets"][k]["count"].GetInt()};
    for (int k = 0; k < 3; ++k)
        d.scores[k] = entry["scores"][k].GetInt();
    d.colorMask = entry["color"].GetInt();
    const auto gb = entry.FindMember("generateButterflies");
    // A missing key reads as false; the && keeps the end iterator from being dereferenced.
    d.generateButterflies = gb != entry.MemberEnd() && gb->value.GetBool();
    // Optional objects set present and a has flag for each key found. Absent keys leave the
    // draft's defaults, such as atOnce 1, with the flag false, so toText() doesn't add them.
    if (auto r = entry.FindMember("relics"); r != entry.MemberEnd()) {
        d.relics.present = true;
        if (auto c = r->value.FindMember("columns"); c != r->value.MemberEnd()) {
            d.relics.hasColumns = true;
            for (const Value& v : c->value.GetArray())
                d.relics.columns.push_back(v.GetInt());
        }
        if (auto n = r->value.FindMember("atOnce"); n != r->value.MemberEnd()) {
            d.relics.hasAtOnce = true;
            d.relics.atOnce = n->value.GetInt();
        }
    }
    if (auto c = entry.FindMember("countdown"); c != entry.MemberEnd()) {
        d.countdown.present = true;
        d.countdown.start = c->value["start"].GetInt();
        if (auto k = c->value.FindMember("perTurn"); k != c->value.MemberEnd()) {
            d.countdown.hasPerTurn = true;
            d.countdown.perTurn = k->value.GetInt();
        }
        if (auto t = c->value.FindMember("every"); t != c->value.MemberEnd()) {
            d.countdown.hasEvery = true;
            d.countdown.every = t->value.GetInt();
        }
    }
    return d;
}
