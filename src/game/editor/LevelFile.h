// LevelFile: the level editor's files on disk: one level in the pack's format, and a pack a
// level is added to.
//
// A level file is a pack of one level ({"levels": [entry]}), so the game's loader, the level
// generator and the balancer read it as they read the pack. Opening takes a one-level file,
// a pack (its level `number`) or a bare entry, and the loader judges the entry: an entry it
// cannot read opens nothing and says why; one it changes, or refuses for a value (too few
// colours), opens with the notes saying what, to be mended. A pack takes no level the game
// refuses.
// Writing goes through a temporary file beside the target and a rename, so a failed save
// never leaves half a file. Adding to a pack splices the entry into the pack's text at a
// level number (in place of that level, or before it) and leaves every other byte of the
// pack as it was; the result is read back before it replaces the pack.
#pragma once

#include <string>
#include <vector>

#include "game/editor/LevelDraft.h"
#include "game/level/LevelNote.h"

struct LevelFileError {
    enum class Kind {
        None,
        CannotRead,   // `detail`: the system's reason
        TooLarge,     // larger than kMaxFileBytes
        NotJson,      // `offset`: where, `detail`: what the parser says
        NoLevels,     // a JSON document that is neither a pack nor a level entry
        NoSuchLevel,  // the pack has `count` levels, not `number`
        Refused,      // the loader cannot read the entry, or a pack takes no such level
        CannotWrite,  // `detail`: the system's reason
        BadNumber,    // a pack number outside 1 to count + 1 (count for a replacement)
    };
    Kind kind = Kind::None;
    std::string detail;
    size_t offset = 0;
    int number = 0;
    int count = 0;
    std::vector<LevelNote> notes;

    explicit operator bool() const { return kind != Kind::None; }
};

struct OpenedLevel {
    LevelDraft draft;
    std::vector<LevelNote> notes;  // what the loader changed or refuses
    int number = 1;                // the level's number in the file
    int levelCount = 1;            // levels in the file
};

class LevelFile {
public:
    // Files above this size are no level file or pack of ours (the pack is under 1 MB).
    static constexpr size_t kMaxFileBytes = 32u << 20;

    // Level `number` (1-based) of a pack or one-level file's text, or a bare entry.
    static LevelFileError readText(const std::string& text, const std::string& source, int number,
                                   OpenedLevel& out);
    // The same from a file.
    static LevelFileError read(const std::string& path, int number, OpenedLevel& out);
    // Writes `draft` as a one-level file at `path`.
    static LevelFileError write(const std::string& path, const LevelDraft& draft);
    // What lies at `path` now: -1 nothing, 0 a file that is no level file (not JSON, no
    // levels, unreadable), else how many levels it holds. Saving over a pack or over a file
    // of something else asks first.
    static int countLevels(const std::string& path);

    enum class PackPlace { Insert, Replace };
    // Puts `draft` into the pack at `path` as level `number`: before the level now there
    // (Insert, 1 to count + 1) or in its place (Replace, 1 to count). A missing pack file
    // is created holding just this level (number 1). `count` gets the pack's new size.
    static LevelFileError addToPack(const std::string& path, const LevelDraft& draft, int number,
                                    PackPlace place, int* count = nullptr);
    // The same over the pack's text; `out` gets the new text.
    static LevelFileError addToPackText(const std::string& text, const std::string& source,
                                        const LevelDraft& draft, int number, PackPlace place,
                                        std::string& out, int* count = nullptr);
};
