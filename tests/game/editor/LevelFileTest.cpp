// Level files: the editor writes the pack's own format, reads what the loader reads (and says
// why it cannot), and adds a level to a pack without touching the pack's other bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "game/editor/LevelFile.h"
#include "support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const std::string& shippedPack() {
    static const std::string text =
        readFile(std::string(GEMLORE_SOURCE_DIR) + "/assets/levels.txt");
    return text;
}

LevelDraft smallLevel() {
    LevelDraft d;
    d.height = 5;
    d.width = 6;
    d.cells[0][0] = 1;        // an open hole
    d.cells[2][3] = 2053010;  // a two-hit rock on a crystal, parameter 20
    d.map[4][1] = 301;        // block 3, a belt to the right
    d.blocks = {{3, 0}};
    d.moveCount = 17;
    d.targets[0] = {17, 1};
    d.scores[0] = 100;
    d.colorMask = 0b1110101;
    d.generateButterflies = true;
    return d;
}

}  // namespace

TEST(LevelFile, EveryShippedLevelReadsAndWritesBackInThePacksOwnBytes) {
    const std::string& pack = shippedPack();
    ASSERT_FALSE(pack.empty());
    OpenedLevel first;
    ASSERT_FALSE(LevelFile::readText(pack, "levels.txt", 1, first));
    ASSERT_EQ(first.levelCount, 450);
    // The pack rebuilt from the drafts of its levels is the same file: the editor writes
    // exactly the generator's layout, so a level the editor saves reads like the others.
    std::string rebuilt = "{\"levels\": [\n";
    for (int n = 1; n <= first.levelCount; ++n) {
        OpenedLevel level;
        ASSERT_FALSE(LevelFile::readText(pack, "levels.txt", n, level)) << "level " << n;
        EXPECT_TRUE(level.notes.empty()) << "level " << n;
        rebuilt += level.draft.toText() + (n < first.levelCount ? ",\n" : "\n");
    }
    rebuilt += "]}\n";
    EXPECT_TRUE(rebuilt == pack) << "the pack's text differs from the drafts' text";
}

TEST(LevelFile, ALevelSavedIsOpenedAgainAsItWasByteForByte) {
    TempDir dir;
    const std::string path = dir.path() + "level.json";
    const LevelDraft d = smallLevel();
    ASSERT_FALSE(LevelFile::write(path, d));
    const std::string saved = readFile(path);
    EXPECT_EQ(saved, d.toFileText());
    OpenedLevel back;
    ASSERT_FALSE(LevelFile::read(path, 1, back));
    EXPECT_TRUE(back.draft == d);
    EXPECT_TRUE(back.notes.empty());
    ASSERT_FALSE(LevelFile::write(path, back.draft));
    EXPECT_EQ(readFile(path), saved);
    // The level file the generator's tests read (tools/levelgen/test_levelgen.py) comes back
    // as it is: both sides write the one format.
    const std::string shared =
        std::string(GEMLORE_SOURCE_DIR) + "/tools/levelgen/testdata/editor-level.json";
    ASSERT_FALSE(LevelFile::read(shared, 1, back));
    ASSERT_FALSE(LevelFile::write(path, back.draft));
    EXPECT_EQ(readFile(path), readFile(shared));

    // A bare entry (a level pasted from a pack) opens too.
    const std::string entry = d.toText();
    ASSERT_FALSE(LevelFile::readText(entry, "pasted", 1, back));
    EXPECT_TRUE(back.draft == d);
}

TEST(LevelFile, WhatCannotBeOpenedSaysWhy) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        int number;
        LevelFileError::Kind kind;
    };
    const LevelDraft d = smallLevel();
    LevelDraft twoColours = d;
    twoColours.colorMask = 0b11;
    const Case cases[] = {
        {"not JSON", "{\"levels\": [", 1, LevelFileError::Kind::NotJson},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), 1,
         LevelFileError::Kind::NoLevels},
        {"no pack, no level", "{\"names\": []}", 1, LevelFileError::Kind::NoLevels},
        {"far too large", std::string(LevelFile::kMaxFileBytes + 1, ' '), 1,
         LevelFileError::Kind::TooLarge},
        {"no such level", d.toFileText(), 2, LevelFileError::Kind::NoSuchLevel},
        {"unreadable for the loader", "{\"levels\": [{\"Height\": 9}]}", 1,
         LevelFileError::Kind::Refused},
    };
    for (const Case& c : cases) {
        OpenedLevel out;
        const LevelFileError e = LevelFile::readText(c.text, "f.json", c.number, out);
        EXPECT_EQ(e.kind, c.kind) << c.what;
        if (c.kind == LevelFileError::Kind::Refused) {
            ASSERT_EQ(e.notes.size(), 1u);
            EXPECT_EQ(e.notes[0].kind, LevelNote::Kind::Missing);
        }
        if (c.kind == LevelFileError::Kind::NoSuchLevel) {
            EXPECT_EQ(e.count, 1);
            EXPECT_EQ(e.number, 2);
        }
    }
    OpenedLevel out;
    const LevelFileError missing = LevelFile::read(dir.path() + "none.json", 1, out);
    EXPECT_EQ(missing.kind, LevelFileError::Kind::CannotRead);
    EXPECT_FALSE(missing.detail.empty()) << "the system's reason";

    // A level refused only for a value opens, to be mended, with the refusal among its notes.
    ASSERT_FALSE(LevelFile::readText(twoColours.toFileText(), "f.json", 1, out));
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_TRUE(out.notes[0].refuses());
    EXPECT_EQ(out.notes[0].kind, LevelNote::Kind::TooFewColours);
    EXPECT_EQ(out.draft.colorMask, 0b11);

    // A clamped value opens with the note that says so, and stays as the file has it.
    LevelDraft tall = d;
    tall.height = 12;
    ASSERT_FALSE(LevelFile::readText(tall.toFileText(), "f.json", 1, out));
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_EQ(out.notes[0].kind, LevelNote::Kind::Clamped);
    EXPECT_EQ(out.draft.height, 12);
}

TEST(LevelFile, AFailedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.path() + "level.json";
    writeFile(path, "old");
    // The save's own temporary file cannot be made (a folder holds its name), even for root.
    ASSERT_EQ(mkdir((path + ".saving").c_str(), 0755), 0);
    const LevelFileError e = LevelFile::write(path, smallLevel());
    EXPECT_EQ(e.kind, LevelFileError::Kind::CannotWrite);
    EXPECT_FALSE(e.detail.empty());
    EXPECT_EQ(readFile(path), "old");
}

TEST(LevelFile, ALevelJoinsAPackAtItsNumberAndTheRestStaysAsItWas) {
    const LevelDraft a = smallLevel();
    LevelDraft b = a;
    b.moveCount = 30;
    LevelDraft c = a;
    c.moveCount = 40;
    const std::string pack = "{\"levels\": [\n" + a.toText() + ",\n" + b.toText() + "\n]}\n";
    struct Case {
        const char* what;
        int number;
        LevelFile::PackPlace place;
        std::string expected;
    };
    const Case cases[] = {
        {"inserted first", 1, LevelFile::PackPlace::Insert,
         "{\"levels\": [\n" + c.toText() + ",\n" + a.toText() + ",\n" + b.toText() + "\n]}\n"},
        {"inserted between", 2, LevelFile::PackPlace::Insert,
         "{\"levels\": [\n" + a.toText() + ",\n" + c.toText() + ",\n" + b.toText() + "\n]}\n"},
        {"appended", 3, LevelFile::PackPlace::Insert,
         "{\"levels\": [\n" + a.toText() + ",\n" + b.toText() + ",\n" + c.toText() + "\n]}\n"},
        {"in place of level 2", 2, LevelFile::PackPlace::Replace,
         "{\"levels\": [\n" + a.toText() + ",\n" + c.toText() + "\n]}\n"},
    };
    for (const Case& k : cases) {
        std::string out;
        int count = 0;
        ASSERT_FALSE(LevelFile::addToPackText(pack, "p.txt", c, k.number, k.place, out, &count))
            << k.what;
        EXPECT_EQ(out, k.expected) << k.what;
        EXPECT_EQ(count, k.place == LevelFile::PackPlace::Insert ? 3 : 2) << k.what;
    }
    std::string out;
    EXPECT_EQ(
        LevelFile::addToPackText(pack, "p.txt", c, 3, LevelFile::PackPlace::Replace, out).kind,
        LevelFileError::Kind::BadNumber);
    EXPECT_EQ(LevelFile::addToPackText(pack, "p.txt", c, 0, LevelFile::PackPlace::Insert, out).kind,
              LevelFileError::Kind::BadNumber);
    // A compact pack (as the starter pack is) and one with strings that hold brackets.
    const std::string compact = "{\"note\":\"]}[{\",\"levels\":[" + std::string("{}") + "]}";
    ASSERT_EQ(
        LevelFile::addToPackText(compact, "p.txt", c, 1, LevelFile::PackPlace::Insert, out).kind,
        LevelFileError::Kind::None);
    EXPECT_EQ(out.find("{\"note\":\"]}[{\",\"levels\":["), 0u);

    // On disk: a missing pack is made with the one level, and a second one joins it.
    TempDir dir;
    const std::string path = dir.path() + "pack.txt";
    int count = 0;
    ASSERT_FALSE(LevelFile::addToPack(path, a, 1, LevelFile::PackPlace::Insert, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(readFile(path), a.toFileText()) << "a pack of one level is a level file";
    ASSERT_FALSE(LevelFile::addToPack(path, b, 2, LevelFile::PackPlace::Insert, &count));
    EXPECT_EQ(count, 2);
    OpenedLevel second;
    ASSERT_FALSE(LevelFile::read(path, 2, second));
    EXPECT_TRUE(second.draft == b);
}

TEST(LevelFile, ALevelTheGameRefusesIsNotAddedToAPack) {
    LevelDraft d = smallLevel();
    d.colorMask = 1;
    const std::string pack = "{\"levels\": [\n" + smallLevel().toText() + "\n]}\n";
    std::string out;
    const LevelFileError e =
        LevelFile::addToPackText(pack, "p.txt", d, 2, LevelFile::PackPlace::Insert, out);
    EXPECT_EQ(e.kind, LevelFileError::Kind::Refused);
}
