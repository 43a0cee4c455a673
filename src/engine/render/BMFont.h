// BMFont: a bitmap font described by an AngelCode .fnt file (text format).
//
// The file's "info", "common", "page", "char" and "kerning" lines give the glyphs' places
// in the page textures (y down, pixels), their offsets and advances. Fonts are parsed once
// and shared (BMFont::get). A malformed file gives one log line naming it and no font.
// Glyphs missing from the font are skipped when a label lays out its text.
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
    std::vector<std::string> pages;  // texture paths, resolved next to the .fnt
    std::map<uint32_t, BMGlyph> glyphs;
    std::map<uint64_t, int> kerning;  // (first << 32 | second) → amount

    const BMGlyph* glyph(uint32_t codepoint) const;
    int kerningAmount(uint32_t first, uint32_t second) const;
};

// Parses .fnt text; `folder` (ending in '/' or empty) is prefixed to page file names.
// On failure returns null and sets `error`.
std::unique_ptr<BMFontConfig> parseBMFont(const std::string& text, const std::string& folder,
                                          std::string& error);

namespace BMFont {
// The parsed font of a file, cached; null (logged once per call) when it cannot be read.
const BMFontConfig* get(const std::string& fntFile);
void purgeCache();
}  // namespace BMFont

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
