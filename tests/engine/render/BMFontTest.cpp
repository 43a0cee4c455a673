#include "engine/render/BMFont.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/platform/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using namespace std::string_literals;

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
    // Kerning depends on the order of the pair: A then B gives -1, B then A gives 0.
    EXPECT_EQ(font->kerningAmount('A', 'B'), -1);
    EXPECT_EQ(font->kerningAmount('B', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);
    EXPECT_EQ(BMFont::get("tiny.fnt"), font) << "fonts are parsed once";
}

TEST(RenderBMFont, MalformedFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        // A fragment looked for in the message, so the wording around it is free to change.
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

// tiny-xml.fnt and tiny-bin.fnt are tiny.fnt written in BMFont's XML and binary forms by
// tools/testfiles/make-testfiles.
TEST(RenderBMFont, TextXmlAndBinaryFormsGiveTheSameFont) {
    FixtureScope scope;
    const BMFontConfig* text = BMFont::get("tiny.fnt");
    ASSERT_NE(text, nullptr);
    for (const char* file : {"tiny-xml.fnt", "tiny-bin.fnt"}) {
        SCOPED_TRACE(file);
        // Made anew for each file, so a form that loads but logs a complaint fails as well.
        LogCapture log;
        const BMFontConfig* font = BMFont::get(file);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(log.lines().size(), 0u);
        EXPECT_EQ(font->face, text->face);
        EXPECT_EQ(font->size, text->size);
        EXPECT_EQ(font->lineHeight, text->lineHeight);
        EXPECT_EQ(font->base, text->base);
        EXPECT_EQ(font->pages, text->pages);
        EXPECT_EQ(font->kerning, text->kerning);
        // With equal counts, finding every id of the text font in the other one also rules out
        // extra glyphs there.
        ASSERT_EQ(font->glyphs.size(), text->glyphs.size());
        for (const auto& [id, g] : text->glyphs) {
            const BMGlyph* o = font->glyph(id);
            ASSERT_NE(o, nullptr) << id;
            EXPECT_EQ(o->rect, g.rect) << id;
            EXPECT_EQ(std::tie(o->xOffset, o->yOffset, o->xAdvance, o->page),
                      std::tie(g.xOffset, g.yOffset, g.xAdvance, g.page))
                << id;
        }
    }
}

TEST(RenderBMFont, MalformedXmlAndBinaryFilesAreRefusedWithThePlace) {
    // The s suffix makes a std::string of the literal's full length; as a plain C string it would
    // end at the first zero byte.
    const std::string common = "\x02\x0F\0\0\0\x08\0\x06\0\x10\0\x08\0\x01\0\0\0\0\0\0"s;
    // The length 6 counts "a.png" and its closing zero. The case for a name without its end
    // declares 5 and leaves the zero out.
    const std::string page = "\x03\x06\0\0\0a.png\0"s;
    // Binary cases break one thing each. Cut to 10 bytes, the common block has 5 bytes of content
    // left where its header declares 15. The chars block declares 0x13 = 19 bytes, one short of a
    // 20-byte record.
    struct Case {
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"<font><common lineHeight=\"8\"", "XML error at byte"},
        {"<?xml version=\"1.0\"?><fnt/>", "no <font> element"},
        {"<font><common lineHeight=\"8\" base=\"6\"/><pages><page id=\"0\" file=\"a.png\"/>"
         "</pages><chars><char id=\"65\" x=\"0\"/></chars></font>",
         "<char> at byte"},
        {"<font><pages><page id=\"0\" file=\"a.png\"/></pages></font>", "no \"common\""},
        {"BMF\x02"s + common + page, "version 2; only version 3"},
        {"BMF\x03"s + common.substr(0, 10), "runs past the end"},
        {"BMF\x03"s + common + "\x03\x05\0\0\0a.png"s, "page name without its end"},
        {"BMF\x03"s + common + page + "\x04\x13\0\0\0"s + std::string(19, '\0'),
         "whole number of 20-byte chars"},
        {"BMF\x03"s + common + page + "\x04"s, "block header cut short"},
        {"BMF\x03"s + page, "no \"common\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseBMFont(c.bytes, "", error), nullptr) << c.bytes;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    // The control case: the same common and page blocks under version 3 do parse, so the refusals
    // above come from what each case changed and not from the shared bytes.
    std::string error;
    EXPECT_NE(parseBMFont("BMF\x03"s + common + page, "", error), nullptr) << error;
}

// grey.fnt (tools/testfiles/make-testfiles): an 8-bit greyscale page without alpha, glyphs in
// the alpha channel and colour channels one, as BMFont exports an 8-bit page; its space glyph
// is a 1 × 1 box of the page.
TEST(RenderBMFont, GreyscalePageOfAnAlphaFontIsCoverageAndSpacesDrawNothing) {
    FixtureScope scope;
    const BMFontConfig* font = BMFont::get("grey.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->alphaChnl, 0);
    Texture2D* page = BMFont::pageTexture(*font, 0);
    ASSERT_NE(page, nullptr);
    const std::vector<uint8_t>& px = page->getPixels();
    // Four by two pixels of four bytes each.
    ASSERT_EQ(px.size(), 4u * 2u * 4u);
    // Grey 255, 128 and 0 become white coverage 255, 128 and 0 (premultiplied), not opaque grey.
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 12),
              (std::vector<uint8_t>{255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0, 0}));

    // A page with alpha of its own, or a font that does not keep glyphs in alpha, is left as
    // it is.
    Image rgba;
    // The second pixel's alpha of 200 is enough to make this a page with alpha of its own.
    rgba.initWithRGBA(2, 1, {10, 10, 10, 255, 40, 40, 40, 200}, true);
    EXPECT_FALSE(BMFont::applyGreyPageChannels(*font, rgba));
    BMFontConfig colourFont;
    Image grey;
    // Grey and opaque like the fixture's page, so only the default config can be the reason for
    // leaving it alone.
    grey.initWithRGBA(1, 1, {90, 90, 90, 255}, true);
    EXPECT_FALSE(BMFont::applyGreyPageChannels(colourFont, grey));
    EXPECT_EQ(grey.getPixels(), (std::vector<uint8_t>{90, 90, 90, 255}));

    Label* label = Label::createWithBMFont("grey.fnt", "A A");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getGlyphCount(), 2u) << "the 1 x 1 space only advances";
}

TEST(RenderBMFont, MissingFileGivesOneLogLine) {
    FixtureScope scope;
    LogCapture log;
    EXPECT_EQ(BMFont::get("fonts/none.fnt"), nullptr);
    EXPECT_EQ(log.count("fonts/none.fnt"), 1);
}

TEST(RenderUtf8, DecodesMultiByteTextAndReplacesBadBytes) {
    // C3 A9 joins to 0xE9, and E4 B8 AD to 0x4E2D.
    EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE4\xB8\xAD"), (std::vector<uint32_t>{'A', 0xE9, 0x4E2D}));
    // The literal is split because a is a hex digit and would be read as part of \xFF. FF cannot
    // start a character, and E4 B8 is a three-byte character cut short: each bad byte gives one
    // 0xFFFD, and the a between them survives.
    EXPECT_EQ(decodeUtf8("\xFF"
                         "a\xE4\xB8"),
              (std::vector<uint32_t>{0xFFFD, 'a', 0xFFFD, 0xFFFD}));
}

// The channel rules one by one on a grey page, at a coverage of 0.1 (grey 26): what each
// combination of "alphaChnl" and the colour channels makes of it, premultiplied.
TEST(RenderBMFont, GreyPagesFollowTheChannelRulesChannelByChannel) {
    const struct {
        int alpha, red, green, blue;
        std::vector<uint8_t> pixel;
    } cases[] = {
        {0, 4, 4, 4, {26, 26, 26, 26}},     // glyph in alpha, colours one
        {1, 0, 0, 0, {26, 26, 26, 26}},     // glyph in the colours, outline in alpha
        {2, 2, 2, 2, {26, 26, 26, 26}},     // glyph and outline everywhere
        {0, -1, -1, -1, {26, 26, 26, 26}},  // colours unnamed: the glyph
        {1, 0, 0, 3, {26, 26, 0, 26}},      // blue zero
        {0, 3, 3, 3, {0, 0, 0, 26}},        // a black glyph (a shadow)
        {4, 0, 0, 0, {26, 26, 26, 255}},    // alpha one: the grey glyph on opaque black
        {4, 4, 4, 4, {255, 255, 255, 255}}, {3, 0, 4, 0, {0, 0, 0, 0}},  // alpha zero draws nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.red << c.green << c.blue);
        BMFontConfig font;
        font.alphaChnl = c.alpha, font.redChnl = c.red, font.greenChnl = c.green;
        font.blueChnl = c.blue;
        Image page;
        page.initWithRGBA(1, 1, {26, 26, 26, 255}, true);
        ASSERT_TRUE(BMFont::applyGreyPageChannels(font, page));
        EXPECT_EQ(page.getPixels(), c.pixel);
    }
}

namespace {

class BMFontDraw : public OffscreenGLTest {
protected:
    FixtureScope fixtures;
};

}  // namespace

// grey-outline.fnt (tools/testfiles/make-testfiles): the common 8-bit export with the glyph in
// the colour channels and the outline in alpha, one glyph per edge value of coverage. Drawn
// white over mid grey, no edge may come out darker than the grey under it (coverage 0.1 once
// drew 118 over 128: the grey was taken as the glyph's colour and multiplied by itself).
TEST_F(BMFontDraw, AGreyPageWithGlyphsInTheColoursDrawsCoverageWithoutADarkFringe) {
    const BMFontConfig* font = BMFont::get("grey-outline.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::tie(font->alphaChnl, font->redChnl, font->greenChnl, font->blueChnl),
              std::make_tuple(1, 0, 0, 0));
    const int edges[] = {0, 1, 26, 128, 254, 255};
    Texture2D* page = BMFont::pageTexture(*font, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getPixels().size(), 6u * 4u);
    for (int i = 0; i < 6; ++i) {
        const uint8_t v = uint8_t(edges[i]);
        EXPECT_EQ(std::vector<uint8_t>(page->getPixels().begin() + i * 4,
                                       page->getPixels().begin() + i * 4 + 4),
                  (std::vector<uint8_t>{v, v, v, v}))
            << "coverage " << edges[i] << " in white, premultiplied";
    }

    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
    Label* label = Label::createWithBMFont("grey-outline.fnt", "ABCDEF");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(0, 640);
    label->setScale(120);  // one glyph a 120-point square, 60 pixels in the 360-wide frame
    scene->addChild(label);
    step(1.0f / 60.0f, 2);
    const std::vector<uint8_t> px = target->capture();
    const int w = target->width(), h = target->height();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(edges[i]);
        const int x = (i * 120 + 60) * w / 720;
        const uint8_t* p = &px[(size_t(h / 2) * size_t(w) + size_t(x)) * 4];
        const double expected = edges[i] + 128.0 * (255 - edges[i]) / 255;
        EXPECT_NEAR(p[0], expected, 2);
        EXPECT_GE(p[0] + 1, 128) << "never darker than the background";
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
}
