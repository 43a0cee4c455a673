// Fuzz harnesses: one entry function per kind of outside input the game reads.
//
// Each function takes arbitrary bytes, feeds them to the real loader the game uses for that
// input and touches everything the loader produced, the way the game would. A harness must
// never crash, leak or trip a sanitizer whatever the bytes are; that is the property the
// fuzzers search for counterexamples to. The same functions serve two drivers:
//   - fuzz/FuzzMain.cpp: one libFuzzer binary per target (clang, -DGEMLORE_FUZZ=ON);
//   - tests/game/FuzzCorpusTest.cpp: replays every committed seed and crash file in make test.
// Harnesses keep their scratch files in one private folder (fuzzScratchFolder) and leave the
// process's singletons as they found them, so runs do not influence each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

using HarnessFn = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // folder name under fuzz/corpus/ and fuzz/regressions/
    HarnessFn run;
};

// Every target, in a fixed order; ends with {nullptr, nullptr}.
extern const Target gTargets[];
const Target* findTarget(const std::string& name);

void fuzzLevelPack(const std::uint8_t* data, std::size_t size);     // "levels.txt"
void fuzzTextTable(const std::uint8_t* data, std::size_t size);     // "texts/*.txt"
void fuzzSpriteSheet(const std::uint8_t* data, std::size_t size);   // sprite-sheet .plist
void fuzzParticle(const std::uint8_t* data, std::size_t size);      // particle .plist
void fuzzBMFont(const std::uint8_t* data, std::size_t size);        // .fnt
void fuzzConsentReply(const std::uint8_t* data, std::size_t size);  // consent service body
void fuzzArchive(const std::uint8_t* data, std::size_t size);       // promotion zip archive
void fuzzFeedReply(const std::uint8_t* data, std::size_t size);     // promotion feed body
void fuzzLayout(const std::uint8_t* data, std::size_t size);        // layout file *.csb
void fuzzPicture(const std::uint8_t* data, std::size_t size);       // picture (PNG, TIFF)
void fuzzSettingsIni(const std::uint8_t* data, std::size_t size);   // "gemlore.ini"

// A private folder for the harnesses' files (created once, ends with '/').
const std::string& fuzzScratchFolder();

}  // namespace fuzz
