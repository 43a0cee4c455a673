#include "engine/render/BMFont.h"

#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/render/RenderFixtures.h"

using namespace engine;

TEST(RenderBMFont, ParsesCommonPagesGlyphsAndKerning) {
    FixtureScope scope;
    const BMFontConfig* font = BMFont::get("tiny.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, "Tiny");
    EXPECT_EQ(font->lineHeight, 8);
    EXPECT_EQ(font->base, 6);
    ASSERT_EQ(font->pages.size(), 1u);
    EXPECT_EQ(font->pages[0], "images/font.png") << "page files are resolved next to the .fnt";
    const BMGlyph* b = font->glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, Rect(5, 0, 3, 6));
    EXPECT_EQ(b->xOffset, 1);
    EXPECT_EQ(b->yOffset, 1);
    EXPECT_EQ(b->xAdvance, 4);
    EXPECT_EQ(font->kerningAmount('A', 'B'), -1);
    EXPECT_EQ(font->kerningAmount('B', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);
    EXPECT_EQ(BMFont::get("tiny.fnt"), font) << "fonts are parsed once";
}

TEST(RenderBMFont, MalformedFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"info face=\"x\"\npage id=0 file=\"a.png\"\n", "no \"common\""},
        {"common lineHeight=8 base=6\n", "no \"page\""},
        {"common lineHeight=8 base=6\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0\n", "line 3"},
        {"common lineHeight=8 base=6\npage id=0 file=\"a.png\"\n"
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=2\n",
         "page that is not declared"},
        {"common lineHeight=eight base=6\n", "line 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseBMFont(c.text, "", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(RenderBMFont, MissingFileGivesOneLogLine) {
    FixtureScope scope;
    LogCapture log;
    EXPECT_EQ(BMFont::get("fonts/none.fnt"), nullptr);
    EXPECT_EQ(log.count("fonts/none.fnt"), 1);
}

TEST(RenderUtf8, DecodesMultiByteTextAndReplacesBadBytes) {
    EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE4\xB8\xAD"), (std::vector<uint32_t>{'A', 0xE9, 0x4E2D}));
    EXPECT_EQ(decodeUtf8("\xFF"
                         "a\xE4\xB8"),
              (std::vector<uint32_t>{0xFFFD, 'a', 0xFFFD, 0xFFFD}));
}
