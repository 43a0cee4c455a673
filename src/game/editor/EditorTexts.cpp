/*
 * Turns the editor's records, codes and brushes into sentences: a switch or a range test picks a
 * table key, tr fetches the text and fill puts the values in. Numbers become strings through num
 * first, and keys and target codes become names through fieldName and targetName. The functions
 * share no state here, so they can be called in any order. What ties them to the tables is the
 * order of the values in each call: plain placeholders take them in turn and numbered ones count
 * them from one, so reordering a list changes what the texts say.
 */
#include "game/editor/EditorTexts.h"

#include <vector>

#include "game/foundation/TargetCode.h"
#include "game/level/CellInfo.h"
#include "game/level/LevelIdeas.h"
#include "game/services/Localization.h"

namespace editor {

// Looks the text up on each call and keeps no copy here. Placeholders are still in the result;
// callers with values go through fill.
std::string tr(const char* key) {
    return pro::Localization::getInstance()->getString(key);
}

std::string num(int n) {
    return std::to_string(n);
}

// Walks the text once and copies it to a new string, so inserted values are not scanned again: a
// path containing "%d" or "\n" comes out exactly as given. "%d" and "%s" are treated alike,
// because the values are strings already. With {"3", "8"}, "%d of %d" gives "3 of 8" and "%2: %1"
// gives "8: 3".
std::string fill(const std::string& text, std::initializer_list<std::string> values) {
    std::vector<std::string> v(values);
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's')) {
            // A placeholder with no value left vanishes from the output instead of reading past
            // the end of the list.
            if (next < v.size())
                out += v[next];
            ++next;
            ++i;
        } else if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // "%2": the second value, for languages that put the values in another order.
            const size_t k = size_t(text[i + 1] - '1');
            // Numbered placeholders leave the running index alone, so a "%d" after "%2" still
            // takes the first value if none was taken before. A number beyond the list inserts
            // nothing.
            if (k < v.size())
                out += v[k];
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            // The table holds a backslash and an "n" as two characters; both are consumed for one
            // line break.
            out += '\n';
            ++i;
        } else {
            // A percent sign that starts no placeholder is kept, as in "95 %" or at the very end
            // of the text. "%%" is not folded into one sign.
            out += c;
        }
    }
    return out;
}

// A string literal picks this overload and is taken as a table key, while a std::string picks the
// other and is taken as the text itself. Passing a key as a std::string would print the key.
std::string fill(const char* key, std::initializer_list<std::string> values) {
    return fill(tr(key), values);
}

// Matches the level format's keys exactly, upper and lower case included; nested fields use a
// dotted path such as "relics.atOnce". A key without a name here is returned as it is, so the
// sentence built round it still says which field is meant.
std::string fieldName(const std::string& key) {
    if (key == "Height")
        return tr("editor_height");
    if (key == "Width")
        return tr("editor_width");
    if (key == "movecount")
        return tr("editor_moves");
    if (key == "scores")
        return tr("editor_stars");
    if (key == "color")
        return tr("editor_colours");
    if (key == "targets")
        return tr("editor_targets");
    if (key == "blocks")
        return tr("editor_blocks");
    if (key == "cells")
        return tr("editor_field_cells");
    if (key == "map")
        return tr("editor_field_map");
    if (key == "relics.atOnce")
        return tr("editor_relics_at_once");
    if (key == "countdown.start")
        return tr("editor_countdown_start");
    if (key == "countdown.perTurn")
        return tr("editor_countdown_per_turn");
    if (key == "countdown.every")
        return tr("editor_countdown_every");
    return key;
}

// Picks the sentence by kind and passes just the numbers that kind needs. The switch has no
// default: a kind without a case drops to the end and uses the note's own description, so adding a
// kind does not leave an empty line.
std::string describe(const LevelNote& n) {
    using K = LevelNote::Kind;
    switch (n.kind) {
        case K::NotAnObject:
            return tr("editor_note_not_object");
        case K::Missing:
            return fill("editor_note_missing", {fieldName(n.key)});
        case K::NotAnInteger:
            return fill("editor_note_not_integer", {fieldName(n.key)});
        case K::NotAGrid:
            return fill("editor_note_not_grid", {fieldName(n.key)});
        case K::NotRecords:
        // Both kinds share one sentence; only the field's name tells them apart.
        case K::NotScores:
            return fill("editor_note_not_records", {fieldName(n.key)});
        case K::TooFewColours:
            return fill("editor_note_few_colours", {num(n.value), num(n.low)});
        case K::NotABoolean:
            return tr("editor_note_not_boolean");
        case K::TooManyMoves:
            return fill("editor_note_too_many_moves", {num(n.value), num(n.low)});
        case K::Clamped:
            // Five values, in this order: the field, the value found, the lowest and highest
            // allowed, and the value used instead. A text may leave some out by using numbered
            // placeholders.
            return fill("editor_note_clamped",
                        {fieldName(n.key), num(n.value), num(n.low), num(n.high), num(n.used)});
        case K::NegativeValues:
            return fill("editor_note_negative", {fieldName(n.key)});
        case K::BadRelics:
            return tr("editor_note_bad_relics");
        case K::BadCountdown:
            return tr("editor_note_bad_countdown");
        case K::RelicColumnsDropped:
            return tr("editor_note_relic_columns");
        case K::RelicExitsOffRow:
            return tr("editor_note_relic_exits");
        case K::CountdownWithoutNumber:
            return tr("editor_note_countdown_no_number");
        case K::CountdownAbove99:
            return tr("editor_note_countdown_99");
    }
    return n.describe();
}

// Slots, rows and columns count from zero in the issue and from one in the sentence: slot 0 is
// shown as 1, and the cell at row 2, column 4 as 3 and 5. Block numbers are shown unchanged. A
// kind without a case gives an empty string.
std::string describe(const LevelIssue& i) {
    using K = LevelIssue::Kind;
    const std::string slot = num(i.slot + 1);
    switch (i.kind) {
        case K::IgnoredTarget:
            return fill("editor_issue_ignored_target", {slot});
        case K::LoneBeltTile:
            return fill("editor_issue_lone_belt", {num(i.cell.row + 1), num(i.cell.col + 1)});
        case K::BlockWithoutCells:
            return fill("editor_issue_block_without_cells", {num(i.block)});
        case K::BlockWithoutRecord:
            return fill("editor_issue_block_without_record", {num(i.block)});
        case K::NoTarget:
            return tr("editor_issue_no_target");
        case K::NoSource:
            return tr("editor_issue_no_source");
        case K::ColourNotInPlay:
            return fill("editor_issue_colour_not_in_play", {slot, num(i.code)});
        case K::TargetAboveBoard:
            // Passes the same four values as the sentence for a target below the board, so only
            // the key decides whether the count is said to be too high or too low.
            return fill("editor_issue_target_above",
                        {slot, targetName(i.code), num(i.count), num(i.available)});
        case K::BlockMovesToMissing:
            return fill("editor_issue_moves_to_missing", {num(i.block), num(i.next)});
        case K::BlockShapeDiffers:
            return fill("editor_issue_shape_differs", {num(i.block), num(i.next)});
        case K::StarsOutOfOrder:
            return tr("editor_issue_stars");
        case K::TargetBelowBoard:
            return fill("editor_issue_target_below",
                        {slot, targetName(i.code), num(i.count), num(i.available)});
        case K::RelicNoExit:
            return tr("editor_issue_relic_no_exit");
        case K::RelicOutOfReach:
            return fill("editor_issue_relic_out_of_reach",
                        {num(i.cell.row + 1), num(i.cell.col + 1)});
        case K::CountdownTooSoon:
            // The second number is the constant itself, so the sentence follows when
            // kMinFairCountdown is changed.
            return fill("editor_issue_countdown_soon", {num(i.count), num(kMinFairCountdown)});
        case K::MossNoRoom:
            return tr("editor_issue_moss_no_room");
        case K::MossTooMuch:
            return fill("editor_issue_moss_much", {num(i.count), num(i.available)});
        case K::CountdownCrowded:
            return fill("editor_issue_countdown_crowded", {num(i.count), num(i.available)});
    }
    return "";
}

// An empty result stands for no error, and also for a kind without a case. The path goes in as a
// value and not as part of the text, so percent signs in a file name are left alone.
std::string describe(const LevelFileError& e, const std::string& path) {
    using K = LevelFileError::Kind;
    switch (e.kind) {
        case K::None:
            return "";
        case K::CannotRead:
            return fill("editor_error_read", {path, e.detail});
        case K::TooLarge:
            return fill("editor_error_large", {path});
        case K::NotJson:
            // The offset is narrowed to int because num takes nothing wider.
            return fill("editor_error_json", {path, num(int(e.offset)), e.detail});
        case K::NoLevels:
            return fill("editor_error_no_levels", {path});
        case K::NoSuchLevel:
            // The count comes before the number here, while BadNumber below passes the number
            // first. Texts with plain placeholders depend on this difference.
            return fill("editor_error_no_such_level", {path, num(e.count), num(e.number)});
        case K::Refused: {
            std::string why;
            // Each note is worded by the overload for notes and joined with a single space, none
            // before the first: "A." and "B." become "A. B.". The joined string is then one value
            // of the outer sentence.
            for (const LevelNote& n : e.notes)
                why += (why.empty() ? "" : " ") + describe(n);
            return fill("editor_error_refused", {path, why});
        }
        case K::CannotWrite:
            return fill("editor_error_write", {path, e.detail});
        case K::BadNumber:
            return fill("editor_error_number", {num(e.number), num(e.count)});
    }
    return "";
}

// The two colour ranges are tested before the switch, so a new code must lie outside 1 to 7 and 9
// to 15 or its case is never reached. Code 0 and codes unknown here get the "none" text.
std::string targetName(int code) {
    if (code >= 1 && code <= 7)
        return fill("editor_target_colour", {num(code)});
    // The sky colours sit eight above the plain ones: code 12 is named as colour 4.
    if (code >= 9 && code <= 15)
        return fill("editor_target_sky_colour", {num(code - 8)});
    switch (code) {
        case 8:
            return tr("editor_target_any");
        case 16:
            return tr("editor_target_sky");
        case 17:
            return tr("editor_target_crystals");
        case 18:
            return tr("editor_target_walls");
        case 19:
            return tr("editor_target_gold");
        case 20:
            return tr("editor_target_butterflies");
        case 21:
            return tr("editor_target_rocks");
        case 22:
            return tr("editor_target_flame");
        case 23:
            return tr("editor_target_star");
        case 24:
            return tr("editor_target_tied");
        case kTargetCodeAllMoss:
            return tr("editor_target_all_moss");
        case kTargetCodeMoss:
            return tr("editor_target_moss");
        case kTargetCodeRelic:
            return tr("editor_target_relics");
        default:
            return tr("editor_target_none");
    }
}

// Kinds other than Piece return from the switch. Piece breaks out of it, and the code below names
// the piece from the brush's value and, for some pieces, its extra number.
std::string brushName(const EditorBrush& b) {
    using K = EditorBrush::Kind;
    switch (b.kind) {
        case K::Cell:
            return tr("editor_brush_cell");
        case K::OpenHole:
            return tr("editor_brush_open_hole");
        case K::ClosedHole:
            return tr("editor_brush_closed_hole");
        case K::ButterflySpawn:
            return tr("editor_brush_spawn");
        case K::ButterflyExit:
            return tr("editor_brush_exit");
        case K::RelicExit:
            return tr("editor_brush_relic_exit");
        case K::Layer:
            if (b.value >= 1 && b.value <= 3)
                return fill("editor_brush_crystal", {num(b.value)});
            // Walls follow the three crystal layers, so three is taken off: value 5 is a wall of
            // 2. Values matching none of these tests get the "no layer" name.
            if (b.value >= 4 && b.value <= 6)
                return fill("editor_brush_wall", {num(b.value - 3)});
            if (b.value == CellInfo::kLayerPocket)
                return tr("editor_brush_pocket");
            if (b.value == CellInfo::kLayerMoss)
                return tr("editor_brush_moss");
            return tr("editor_brush_no_layer");
        case K::Belt:
            return tr("editor_brush_belt");
        case K::NoBelt:
            return tr("editor_brush_no_belt");
        case K::Block:
            return tr("editor_brush_block");
        case K::NoBlock:
            return tr("editor_brush_no_block");
        case K::Erase:
            return tr("editor_brush_erase");
        case K::Piece:
            break;
    }
    const int code = b.value;
    if (code == EditorBrush::kPieceNothing)
        return tr("editor_brush_nothing");
    // The number shown starts at one for code 52, so 54 gives 3, the "Rock, 3 hits" of the status
    // line.
    if (code >= 52 && code <= 56)
        return fill("editor_brush_rock", {num(code - 51)});
    if (code == 50)
        return tr("editor_brush_hypercube");
    if (code == 51)
        return tr("editor_brush_darksphere");
    if (code == kPieceCodeRelic)
        return tr("editor_brush_relic");
    // The base code means a random colour and the codes above it a fixed one: base + 3 is colour
    // 3. An extra above zero is the number the piece carries; otherwise the text for the level's
    // own number is used.
    if (isCountdownCode(code)) {
        const std::string colour = code == kPieceCodeCountdown
                                       ? tr("editor_colour_random")
                                       : fill("editor_colour_n", {num(code - kPieceCodeCountdown)});
        return b.extra > 0 ? fill("editor_brush_countdown", {colour, num(b.extra)})
                           : fill("editor_brush_countdown_level", {colour});
    }
    // Three numbers are packed into extra as decimal digits: 312 gives 3, then 31 % 10 = 1, then
    // 2. The last two must each stay within 0 to 9 to be read back.
    if (code == EditorBrush::kPieceBlackhole)
        return fill("editor_brush_blackhole",
                    {num(b.extra / 100), num(b.extra / 10 % 10), num(b.extra % 10)});
    // Each family covers eight codes: its first is the random colour and the next seven are
    // colours 1 to 7. Code 19 lies in 16 to 23, so it is a flame piece of colour 19 - 16 = 3.
    struct Family {
        int first;
        const char* key;
    };
    // The ranges join without gaps from 0 to 47. A family with another span would need the test in
    // the loop changed as well.
    static const Family families[] = {{0, "editor_brush_gem"},        {8, "editor_brush_sky"},
                                      {16, "editor_brush_flame"},     {24, "editor_brush_star"},
                                      {32, "editor_brush_butterfly"}, {40, "editor_brush_tied"}};
    for (const Family& f : families) {
        if (code < f.first || code > f.first + 7)
            continue;
        const std::string colour = code == f.first ? tr("editor_colour_random")
                                                   : fill("editor_colour_n", {num(code - f.first)});
        return fill("editor_brush_with_colour", {tr(f.key), colour});
    }
    // Codes no test above has claimed are named as a plain gem, so the status line is not left
    // empty.
    return tr("editor_brush_gem");
}

}  // namespace editor
