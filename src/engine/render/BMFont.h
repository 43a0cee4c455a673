// BMFont: a bitmap font described by an AngelCode .fnt file, in any of its three forms: text
// lines, XML (the same keys as attributes) or binary (version 3); the forms give the same font.
//
// The file's "info", "common", "page", "char" and "kerning" records give the glyphs' places
// in the page textures (y down, pixels), their offsets and advances. Fonts are parsed once
// and shared (BMFont::get). A malformed file gives one log line naming it and no font.
// Glyphs missing from the font are skipped when a label lays out its text. A greyscale page
// (8-bit, no alpha) of a font that says what its channels hold ("alphaChnl", "redChnl"...)
// is read by BMFont's channel rules, its grey being the glyph: the common exports (glyph in
// alpha, colours one; or glyph in the colours, outline in alpha) give the grey as coverage
// and the label's colour to the glyph, not an opaque picture or a dark fringe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

struct BMGlyph {
    Rect rect;  // in the page texture, pixels, y down
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int page = 0;
};

struct BMFontConfig {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    // What each channel of the pages holds: 0 glyph, 1 outline, 2 both, 3 zero, 4 one;
    // -1 when the file does not say.
    int alphaChnl = -1, redChnl = -1, greenChnl = -1, blueChnl = -1;
    std::vector<std::string> pages;  // texture paths, resolved next to the .fnt
    std::map<uint32_t, BMGlyph> glyphs;
    std::map<uint64_t, int> kerning;  // (first << 32 | second) → amount

    const BMGlyph* glyph(uint32_t codepoint) const;
    int kerningAmount(uint32_t first, uint32_t second) const;
};

class Image;
class Texture2D;

// Parses a .fnt file's bytes (text, XML or binary form); `folder` (ending in '/' or empty) is
// prefixed to page file names. On failure returns null and sets `error`.
std::unique_ptr<BMFontConfig> parseBMFont(const std::string& text, const std::string& folder,
                                          std::string& error);

namespace BMFont {
// The parsed font of a file, cached; null (logged once per call) when it cannot be read.
const BMFontConfig* get(const std::string& fntFile);
void purgeCache();
// The texture of page `page` of `font` from the TextureCache (null when it cannot be loaded,
// logged by the image loader). Greyscale pages of alpha-channel fonts are converted first.
Texture2D* pageTexture(const BMFontConfig& font, size_t page);
// Turns a greyscale page without alpha (every pixel opaque, red = green = blue) into the
// premultiplied pixels its font's channel rules mean, channel by channel: glyph, outline or
// both take the grey, zero and one their value. False, leaving the image as it is, for any
// other page or a font that does not say what its alpha holds.
bool applyGreyPageChannels(const BMFontConfig& font, Image& image);
}  // namespace BMFont

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
