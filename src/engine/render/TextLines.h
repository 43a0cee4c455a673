// TextLines: the lines of a TrueType label and their pixels.
//
// breakLines() decides where a text breaks to fit a width: at "\n", after spaces, and
// between the characters of scripts written without spaces (Chinese, Japanese), never
// before a closing mark ("，", "！", "…") nor after an opening one; a word wider than the
// whole line is cut where it must. renderLines() draws each line on its own and composes
// them, the outline of every line under the letters of that same line, so a wrapped text
// and its outline always agree (SDL_ttf's own wrapping would break the wider outline font
// at other places). Used by Label; the fonts are SDL_ttf's and stay the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct _TTF_Font;

namespace engine {

enum class TextHAlignment;

// The text's lines, each at most `width` pixels wide in `font` where it can be; width 0
// breaks only at "\n".
std::vector<std::string> breakLines(_TTF_Font* font, const std::string& text, int width);

// Pixels of lines drawn one under the other (straight RGBA, rows from the top).
struct LinePixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The size renderLines() gives one line: the text's box grown by the outline on each side.
bool measureLine(_TTF_Font* font, _TTF_Font* outlineFont, int outline, const std::string& line,
                 int& width, int& height);

// Draws `lines` in `font` and colour `fg`, each over its outline in `outlineFont`
// (`outline` pixels, null for none), aligned in a box `boxWidth` wide (0: as wide as the
// widest line). False, with SDL_ttf's reason in `error`, when a line cannot be drawn.
bool renderLines(_TTF_Font* font, _TTF_Font* outlineFont, int outline,
                 const std::vector<std::string>& lines, int boxWidth, TextHAlignment align,
                 const Color4B& fg, const Color4B& outlineColor, LinePixels& out,
                 std::string& error);

}  // namespace engine
