/*
 * Turns level JSON into drafts and drafts back into pack text. Reading goes from the file's bytes
 * through a size check and a rapidjson parse to one entry, which LevelDraft::read judges. Adding
 * to a pack uses two views of the same text: the parsed document says how many entries there are,
 * and Scanner finds the byte range of each so the new entry can be spliced in. The spliced text
 * goes back through the reading path before it is written. Errors travel as LevelFileError values
 * that test true on failure, so an empty `{}` means success.
 */
#include "game/editor/LevelFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "game/level/Level.h"

namespace {

using rapidjson::Value;
namespace fs = std::filesystem;

LevelFileError error(LevelFileError::Kind kind, std::string detail = "") {
    LevelFileError e;
    e.kind = kind;
    e.detail = std::move(detail);
    return e;
}

// Parses without recursion (a document nested ten thousand deep is no level, but must not
// end the editor).
LevelFileError parse(const std::string& text, rapidjson::Document& doc) {
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!doc.HasParseError())
        return {};
    LevelFileError e =
        error(LevelFileError::Kind::NotJson, rapidjson::GetParseError_En(doc.GetParseError()));
    e.offset = doc.GetErrorOffset();
    return e;
}

// The result points into `doc` and lives no longer than it does. The object test comes first
// because FindMember may be called only on an object.
const Value* levelsOf(const rapidjson::Document& doc) {
    if (!doc.IsObject())
        return nullptr;
    auto it = doc.FindMember("levels");
    return it != doc.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// Where the entries of a pack's "levels" array lie in its text. The text is valid JSON (it
// was parsed first), so the scan only needs to skip strings and match brackets.
struct PackSpans {
    // Byte offsets into the text: `{"levels": []}` has arrayOpen 11 and arrayClose 12.
    size_t arrayOpen = 0;                            // the '[' of "levels"
    size_t arrayClose = 0;                           // its ']'
    std::vector<std::pair<size_t, size_t>> entries;  // [begin, end) of each entry
};

class Scanner {
public:
    explicit Scanner(const std::string& t) : _t(t) {}

    // Walks the members of the outermost object, stepping over whole values, so a "levels" key
    // nested deeper is never matched. Stops at the first "levels" that holds an array and returns
    // false when the members run out.
    bool packSpans(PackSpans& out) {
        skipSpace();
        if (!take('{'))
            return false;
        while (true) {
            skipSpace();
            if (peek() != '"')
                return false;
            const size_t keyStart = _at + 1;
            skipString();
            // `_at` is now one past the closing quote, hence the -1. In `{"levels": []}` keyStart
            // is 2 and `_at` is 9, which gives 6 characters. The key is compared as written, with
            // escapes left undecoded.
            const std::string key = _t.substr(keyStart, _at - 1 - keyStart);
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (key == "levels" && peek() == '[')
                return arraySpans(out);
            skipValue();
            skipSpace();
            if (!take(','))
                return false;
        }
    }

private:
    // Expects `_at` on the '['. For `[{}, {}]` starting at offset 0 the entries are [1, 3) and [5,
    // 7) and arrayClose is 7; commas and the space around entries belong to no span.
    bool arraySpans(PackSpans& out) {
        out.arrayOpen = _at;
        ++_at;
        skipSpace();
        if (take(']')) {
            out.arrayClose = _at - 1;
            return true;
        }
        while (_at < _t.size()) {
            skipSpace();
            const size_t begin = _at;
            skipValue();
            out.entries.emplace_back(begin, _at);
            skipSpace();
            if (take(']')) {
                out.arrayClose = _at - 1;
                return true;
            }
            if (!take(','))
                return false;
        }
        return false;
    }
    // Gives '\0' at the end of the text, so take() of a bracket or comma fails there instead of
    // reading past it.
    char peek() const { return _at < _t.size() ? _t[_at] : '\0'; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++_at;
        return true;
    }
    void skipSpace() {
        while (_at < _t.size() &&
               (_t[_at] == ' ' || _t[_at] == '\n' || _t[_at] == '\r' || _t[_at] == '\t'))
            ++_at;
    }
    void skipString() {
        ++_at;  // the opening quote
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. The second character of `\\` is skipped too and cannot escape a quote that
        // follows it.
        while (_at < _t.size() && _t[_at] != '"')
            _at += _t[_at] == '\\' ? 2 : 1;
        ++_at;
    }
    // One value: a string, or everything up to the bracket that closes it, or a literal.
    void skipValue() {
        if (peek() == '"') {
            skipString();
            return;
        }
        if (peek() != '{' && peek() != '[') {
            // A number, true, false or null ends at the first comma, closing bracket or white
            // space, which is left for the caller to take.
            while (_at < _t.size() && !std::strchr(",]} \n\r\t", _t[_at]))
                ++_at;
            return;
        }
        // One counter serves both kinds of bracket, since valid JSON already pairs them:
        // `{"a":[1]}` goes 1, 2, 1, 0 and ends on the last '}'. Strings are skipped whole so that
        // a bracket inside one is not counted.
        size_t depth = 0;
        while (_at < _t.size()) {
            const char c = _t[_at];
            if (c == '"') {
                skipString();
                continue;
            }
            ++_at;
            if (c == '{' || c == '[')
                ++depth;
            if ((c == '}' || c == ']') && --depth == 0)
                return;
        }
    }

    const std::string& _t;
    size_t _at = 0;
};

LevelFileError readWhole(const std::string& path, std::string& out) {
    std::error_code ec;
    // Asking for the size first keeps a huge file from being loaded. If the size cannot be had,
    // the open below is left to report the trouble.
    const auto size = fs::file_size(path, ec);
    if (!ec && size > LevelFile::kMaxFileBytes)
        return error(LevelFileError::Kind::TooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error(LevelFileError::Kind::CannotRead, std::strerror(errno));
    out.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        return error(LevelFileError::Kind::CannotRead, std::strerror(errno));
    // Checked again on what was really read, since the size query may have failed or the file may
    // have grown since.
    if (out.size() > LevelFile::kMaxFileBytes)
        return error(LevelFileError::Kind::TooLarge);
    return {};
}

LevelFileError writeWhole(const std::string& path, const std::string& text) {
    std::string why;
    if (!engine::FileUtils::getInstance()->replaceFile(path, text, &why))
        return error(LevelFileError::Kind::CannotWrite, why);
    return {};
}

}  // namespace

// `out` is filled only after the entry has been accepted, so a failed call leaves the caller's
// level as it was. `entry` points into `doc`, which therefore has to outlive the call to
// LevelDraft::read.
LevelFileError LevelFile::readText(const std::string& text, const std::string& source, int number,
                                   OpenedLevel& out) {
    if (text.size() > kMaxFileBytes)
        return error(LevelFileError::Kind::TooLarge);  // an upload of something else
    rapidjson::Document doc;
    if (LevelFileError e = parse(text, doc))
        return e;
    const Value* entry = nullptr;
    int count = 1;
    if (const Value* levels = levelsOf(doc)) {
        count = static_cast<int>(levels->Size());
        if (number < 1 || number > count) {
            LevelFileError e = error(LevelFileError::Kind::NoSuchLevel);
            e.number = number;
            e.count = count;
            return e;
        }
        // Level numbers start at 1 and array indexes at 0: level 3 of a pack of 3 is index 2.
        entry = &(*levels)[rapidjson::SizeType(number - 1)];
    } else if (doc.IsObject() && doc.HasMember("cells")) {
        entry = &doc;  // a bare entry, as a level is sometimes pasted
        // Whatever number was asked for, a bare entry is level 1 of 1.
        number = 1;
    } else {
        return error(LevelFileError::Kind::NoLevels);
    }
    std::vector<LevelNote> notes;
    std::optional<LevelDraft> draft = LevelDraft::read(*entry, source, number, &notes);
    if (!draft) {
        LevelFileError e = error(LevelFileError::Kind::Refused);
        e.number = number;
        e.notes = std::move(notes);
        return e;
    }
    out.draft = *draft;
    out.notes = std::move(notes);
    out.number = number;
    out.levelCount = count;
    return {};
}

LevelFileError LevelFile::read(const std::string& path, int number, OpenedLevel& out) {
    std::string text;
    if (LevelFileError e = readWhole(path, text))
        return e;
    return readText(text, fs::path(path).filename().string(), number, out);
}

// Counts entries without judging them, so a pack with broken levels still reports its full size,
// and an empty "levels" array gives 0 like a file that is no pack.
int LevelFile::countLevels(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return -1;
    std::string text;
    // A true result is an error here, as it is for parse() below.
    if (readWhole(path, text))
        return 0;
    rapidjson::Document doc;
    if (parse(text, doc))
        return 0;
    if (const Value* levels = levelsOf(doc))
        return static_cast<int>(levels->Size());
    return doc.IsObject() && doc.HasMember("cells") ? 1 : 0;
}

// Unlike addToPackText, this does not put the draft through Level::init, so a level the game would
// refuse can still be saved as work in progress.
LevelFileError LevelFile::write(const std::string& path, const LevelDraft& draft) {
    return writeWhole(path, draft.toFileText());
}

// Checks the number and the level before splicing, then verifies the new text. `out` is already
// assigned when that last check runs, so use it only if the call succeeds; `count` is set on
// success alone.
LevelFileError LevelFile::addToPackText(const std::string& text, const std::string& source,
                                        const LevelDraft& draft, int number, PackPlace place,
                                        std::string& out, int* count) {
    rapidjson::Document doc;
    if (LevelFileError e = parse(text, doc))
        return e;
    const Value* levels = levelsOf(doc);
    PackSpans spans;
    // The scan must find as many entries as the parser did; otherwise the spans could not be
    // matched to level numbers and the splice might cut in the wrong place.
    if (!levels || !Scanner(text).packSpans(spans) || spans.entries.size() != levels->Size())
        return error(LevelFileError::Kind::NoLevels);
    const int size = static_cast<int>(levels->Size());
    // A pack of 3 takes 1 to 4 for Insert, where 4 appends, and 1 to 3 for Replace. An empty pack
    // takes Insert at 1 and no Replace.
    const int last = place == PackPlace::Insert ? size + 1 : size;
    if (number < 1 || number > last) {
        LevelFileError e = error(LevelFileError::Kind::BadNumber);
        e.number = number;
        e.count = size;
        return e;
    }
    // A pack holds only levels the game plays.
    {
        rapidjson::Document check;
        draft.toJson(check, check.GetAllocator());
        std::vector<LevelNote> notes;
        Level level;
        if (!level.init(number, check, source, &notes)) {
            LevelFileError e = error(LevelFileError::Kind::Refused);
            e.number = number;
            e.notes = std::move(notes);
            return e;
        }
    }
    // The entry's own text without the first line's indentation, which the pack gives it.
    const std::string entry = draft.toText().substr(2);
    // There is no neighbour to place the entry by, so it goes between the brackets on a line of
    // its own, and any white space that stood between them is dropped.
    if (size == 0) {
        out = text.substr(0, spans.arrayOpen + 1) + "\n  " + entry + "\n" +
              text.substr(spans.arrayClose);
    } else if (place == PackPlace::Replace) {
        // Only the bytes of the old entry are swapped; its indentation and the comma after it stay
        // in place.
        const auto [b, e] = spans.entries[size_t(number - 1)];
        out = text.substr(0, b) + entry + text.substr(e);
    } else if (number <= size) {
        // The new entry takes over the indentation in front of the old one, which moves to the
        // next line behind a comma.
        const size_t b = spans.entries[size_t(number - 1)].first;
        out = text.substr(0, b) + entry + ",\n  " + text.substr(b);
    } else {
        // Appending starts right after the last entry, not at the ']', so the comma follows that
        // entry and the line break before the bracket is kept.
        const size_t e = spans.entries.back().second;
        out = text.substr(0, e) + ",\n  " + entry + text.substr(e);
    }
    // Read back: the pack still parses, has the size it should, and holds the level there.
    OpenedLevel check;
    const int expected = place == PackPlace::Insert ? size + 1 : size;
    if (LevelFileError e = readText(out, source, number, check))
        return e;
    if (check.levelCount != expected || !(check.draft == draft))
        return error(LevelFileError::Kind::NoLevels);
    if (count)
        *count = expected;
    return {};
}

LevelFileError LevelFile::addToPack(const std::string& path, const LevelDraft& draft, int number,
                                    PackPlace place, int* count) {
    std::error_code ec;
    // A missing file is treated as an empty pack, so the usual range check applies and Insert at 1
    // is the one call that creates it.
    std::string text = "{\"levels\": []}\n";
    if (fs::exists(path, ec)) {
        if (LevelFileError e = readWhole(path, text))
            return e;
    }
    std::string out;
    if (LevelFileError e = addToPackText(text, fs::path(path).filename().string(), draft, number,
                                         place, out, count))
        return e;
    // Reached only after the new text has been read back, so a refused level or bad number leaves
    // the file untouched. `count` is set by then, even if this write fails.
    return writeWhole(path, out);
}
