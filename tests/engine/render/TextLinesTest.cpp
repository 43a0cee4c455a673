// Where TTF labels break their lines: after spaces in Latin text, between the characters of
// Chinese (never before its closing marks), words too wide cut where they must, and "\n"
// always.
#include "engine/render/TextLines.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Measures strings with the real fonts and passes those pixel widths to engine::breakLines, so the
// limits follow the fonts. The fixture opens both fonts before each test and closes them after it.
// One test runs a table of Latin cases, the other sweeps Chinese line widths and rejoins the lines
// to compare them with the input.
const std::string kAssets = std::string(GEMLORE_SOURCE_DIR) + "/assets/fonts/";

class TextLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TTF_Init runs only when the library is not up yet; no TTF_Quit follows here, so later
        // tests reuse it.
        ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
        latin = TTF_OpenFont((kAssets + "DejaVuSans-Bold.ttf").c_str(), 20);
        chinese = TTF_OpenFont((kAssets + "wqy-microhei-subset.ttf").c_str(), 20);
        ASSERT_TRUE(latin && chinese);
    }
    void TearDown() override {
        TTF_CloseFont(latin);
        TTF_CloseFont(chinese);
    }
    int width(TTF_Font* font, const std::string& text) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        return w;
    }
    TTF_Font* latin = nullptr;
    TTF_Font* chinese = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(TextLinesTest, LatinBreaksAfterSpacesAndCutsOnlyWhatCannotFit) {
    const int twoWords = width(latin, "Every few");
    // An empty `lines` marks the case checked by its properties, since where the cut falls depends
    // on the font. Empty text expects {""}, one empty line, so it still takes the exact
    // comparison. Width 0 expects breaks at "\n" only.
    struct Case {
        std::string text;
        int width;
        Lines lines;
    } cases[] = {
        {"Every few turns it swallows", twoWords, {"Every few", "turns it", "swallows"}},
        {"Every few turns", twoWords + 1000, {"Every few turns"}},
        {"Every few\nturns", 0, {"Every few", "turns"}},
        {"a\n\nb", twoWords, {"a", "", "b"}},
        {"Every   few", width(latin, "Every"), {"Every", "few"}},  // spaces vanish at a break
        {"Supercalifragilistic", width(latin, "Supercal"), {}},    // cut, checked below
        {"", twoWords, {""}},
    };
    for (const Case& c : cases) {
        const Lines lines = engine::breakLines(latin, c.text, c.width);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines) << c.text;
            continue;
        }
        ASSERT_GE(lines.size(), 2u) << c.text;
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(width(latin, line), c.width) << line;
            joined += line;
        }
        EXPECT_EQ(joined, c.text) << "a cut word keeps every letter";
    }
}

TEST_F(TextLinesTest, ChineseBreaksBetweenCharactersButNotBeforeClosingMarks) {
    const std::string text = "交换两颗宝石，连成三个一样的！再试一次吧……好吗？";
    for (int chars = 2; chars <= 9; ++chars) {
        // Tenths of a ten-character string: chars = 2 gives a fifth of its width, room for about
        // two characters.
        const int w = width(chinese, "宝石宝石宝石宝石宝石") * chars / 10;
        const Lines lines = engine::breakLines(chinese, text, w);
        std::string joined;
        for (const std::string& line : lines) {
            ASSERT_FALSE(line.empty());
            // rfind from position 0 can match only at the line's start, so a result of 0 means the
            // line begins with the mark.
            for (const char* mark : {"，", "！", "…", "？"})
                EXPECT_NE(line.rfind(mark, 0), 0u)
                    << "a line starts with " << mark << " at " << chars << " characters";
            joined += line;
        }
        EXPECT_EQ(joined, text) << "nothing lost or added";
        // A lower bound that shrinks as lines widen: 27 / 3 = 9 lines at chars = 2, 27 / 10 = 2 at
        // chars = 9.
        EXPECT_GE(lines.size(), size_t(27 / (chars + 1))) << "lines are filled, not one each";
    }
    // The limit fits "给 Gemlore" exactly; the space after it vanishes at the break.
    const Lines mixed =
        engine::breakLines(chinese, "给 Gemlore 评分", width(chinese, "给 Gemlore"));
    EXPECT_EQ(mixed, (Lines{"给 Gemlore", "评分"})) << "a Latin word inside stays whole";
}
