#include "engine/render/TextLines.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/render/Label.h"

namespace engine {
namespace {

// The code point at `at` and the length of its UTF-8 sequence (a bad byte counts as one).
uint32_t codePointAt(const std::string& s, size_t at, size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (at + length > s.size())
        length = 1;
    if (length == 1)
        return b0;
    uint32_t cp = b0 & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    return cp;
}

bool isSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

// Scripts written without spaces between words: a line may break between any two of their
// characters (CJK punctuation, kana, ideographs, Hangul syllables, full-width forms).
bool breaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Marks that never start a line: closing brackets, stops, commas, the ellipsis.
bool closes(uint32_t cp) {
    switch (cp) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x3009:
        case 0x300B:
        case 0x2026:
        case 0x2025:
        case 0x30FC:
        case 0xFF5E:
        case '!':
        case '?':
        case ',':
        case '.':
        case ':':
        case ';':
        case ')':
        case ']':
            return true;
        default:
            return false;
    }
}

// Marks that never end a line: opening brackets.
bool opens(uint32_t cp) {
    return cp == 0xFF08 || cp == 0x300C || cp == 0x300E || cp == 0x3010 || cp == 0x3008 ||
           cp == 0x300A || cp == '(' || cp == '[';
}

struct Unit {
    size_t begin, end;  // bytes of the paragraph; trailing spaces are inside
    size_t spaceFrom;   // where the trailing spaces start
};

// The paragraph cut where lines may break: a word with the spaces after it, or one
// character of a script without spaces with the closing marks after it.
std::vector<Unit> unitsOf(const std::string& p) {
    std::vector<Unit> units;
    size_t at = 0, len = 0;
    while (at < p.size()) {
        Unit u{at, at, at};
        while (at < p.size()) {
            const uint32_t cp = codePointAt(p, at, len);
            if (isSpace(cp))
                break;
            if (opens(cp)) {  // an opening mark goes with what follows it
                at += len;
                continue;
            }
            if (breaksAnywhere(cp)) {
                at += len;
                break;
            }
            // A word: up to a space or a character of a script without spaces.
            while (at < p.size()) {
                const uint32_t c = codePointAt(p, at, len);
                if (isSpace(c) || (breaksAnywhere(c) && !closes(c)))
                    break;
                at += len;
            }
            break;
        }
        while (at < p.size() && closes(codePointAt(p, at, len)))
            at += len;  // closing marks stay with what they close
        u.spaceFrom = at;
        while (at < p.size() && isSpace(codePointAt(p, at, len)))
            at += len;
        u.end = at;
        units.push_back(u);
    }
    return units;
}

int widthOf(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

// Cuts a word wider than a line into pieces that fit (at least one character each).
void cutWord(TTF_Font* font, const std::string& word, int width, std::vector<std::string>& out) {
    size_t at = 0;
    while (at < word.size()) {
        size_t end = at, len = 0;
        codePointAt(word, end, len);
        end += len;  // one character always goes
        while (end < word.size()) {
            codePointAt(word, end, len);
            if (widthOf(font, word.substr(at, end + len - at)) > width)
                break;
            end += len;
        }
        // A closing mark goes with the piece before, even past the width.
        while (end < word.size() && closes(codePointAt(word, end, len)))
            end += len;
        out.push_back(word.substr(at, end - at));
        at = end;
    }
}

void breakParagraph(TTF_Font* font, const std::string& p, int width,
                    std::vector<std::string>& out) {
    std::string line;       // with the trailing spaces of its last unit
    size_t lineSpaces = 0;  // bytes of those spaces
    auto startLine = [&](const std::string& body, const std::string& spaces) {
        line = body;
        if (widthOf(font, body) > width) {
            std::vector<std::string> pieces;
            cutWord(font, body, width, pieces);
            out.insert(out.end(), pieces.begin(), pieces.end() - 1);
            line = pieces.back();
        }
        line += spaces;
        lineSpaces = spaces.size();
    };
    for (const Unit& u : unitsOf(p)) {
        const std::string body = p.substr(u.begin, u.spaceFrom - u.begin);
        const std::string spaces = p.substr(u.spaceFrom, u.end - u.spaceFrom);
        if (line.empty()) {
            startLine(body, spaces);
        } else if (widthOf(font, line + body) <= width) {
            line += body + spaces;
            lineSpaces = spaces.size();
        } else {
            out.push_back(line.substr(0, line.size() - lineSpaces));
            startLine(body, spaces);
        }
    }
    out.push_back(line.substr(0, line.size() - lineSpaces));
}

SDL_Surface* renderLine(TTF_Font* font, const std::string& line, const Color4B& colour) {
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, line.c_str(),
                                                SDL_Color{colour.r, colour.g, colour.b, colour.a});
    if (!drawn)
        return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(drawn);
    return rgba;
}

// Draws `src` (ABGR8888, straight alpha) over `out` at (x, y), clipped to it.
void blendOver(LinePixels& out, SDL_Surface* src, int x, int y) {
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= out.height)
            continue;
        const auto* row =
            static_cast<const uint8_t*>(src->pixels) + size_t(sy) * size_t(src->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            const unsigned sa = row[sx * 4 + 3];
            if (dx < 0 || dx >= out.width || sa == 0)
                continue;
            uint8_t* d = &out.rgba[(size_t(dy) * size_t(out.width) + size_t(dx)) * 4];
            const unsigned da = d[3];
            const unsigned keep = da * (255 - sa) / 255;  // what shows of the pixel under
            const unsigned oa = sa + keep;
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t((row[sx * 4 + c] * sa + d[c] * keep + oa / 2) / oa);
            d[3] = uint8_t(oa);
        }
    }
}

}  // namespace

std::vector<std::string> breakLines(TTF_Font* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        const size_t end = text.find('\n', at);
        const std::string paragraph =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (width > 0 && !paragraph.empty())
            breakParagraph(font, paragraph, width, lines);
        else
            lines.push_back(paragraph);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

bool measureLine(TTF_Font* font, TTF_Font* outlineFont, int outline, const std::string& line,
                 int& width, int& height) {
    int tw = 0, th = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &tw, &th) != 0)
        return false;
    width = tw + 2 * outline;
    height = th + 2 * outline;
    if (outlineFont) {
        int ow = 0, oh = 0;
        if (TTF_SizeUTF8(outlineFont, line.c_str(), &ow, &oh) != 0)
            return false;
        width = std::max(width, ow);
        height = std::max(height, oh);
    }
    return true;
}

bool renderLines(TTF_Font* font, TTF_Font* outlineFont, int outline,
                 const std::vector<std::string>& lines, int boxWidth, TextHAlignment align,
                 const Color4B& fg, const Color4B& outlineColor, LinePixels& out,
                 std::string& error) {
    if (!outlineFont)
        outline = 0;
    struct Drawn {
        SDL_Surface* text = nullptr;
        SDL_Surface* outline = nullptr;
        int width = 0, height = 0;
    };
    std::vector<Drawn> drawn(lines.size());
    auto freeAll = [&] {
        for (Drawn& d : drawn) {
            SDL_FreeSurface(d.text);
            SDL_FreeSurface(d.outline);
        }
    };
    int widest = 0, lastHeight = TTF_FontHeight(font) + 2 * outline;
    for (size_t i = 0; i < lines.size(); ++i) {
        Drawn& d = drawn[i];
        d.height = TTF_FontHeight(font) + 2 * outline;
        if (!lines[i].empty()) {
            d.text = renderLine(font, lines[i], fg);
            d.outline = outlineFont ? renderLine(outlineFont, lines[i], outlineColor) : nullptr;
            if (!d.text || (outlineFont && !d.outline)) {
                error = TTF_GetError();
                freeAll();
                return false;
            }
            d.width = d.text->w + 2 * outline;
            d.height = d.text->h + 2 * outline;
            if (d.outline) {
                d.width = std::max(d.width, d.outline->w);
                d.height = std::max(d.height, d.outline->h);
            }
        }
        widest = std::max(widest, d.width);
        lastHeight = d.height;
    }
    const int skip = TTF_FontLineSkip(font);
    out.width = boxWidth > 0 ? boxWidth : widest;
    out.height = skip * int(lines.empty() ? 0 : lines.size() - 1) + lastHeight;
    if (out.width <= 0 || out.height <= 0) {
        freeAll();
        error = "nothing to draw";
        return false;
    }
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        if (!d.text)
            continue;
        int x = 0;
        if (align == TextHAlignment::Center)
            x = (out.width - d.width) / 2;
        else if (align == TextHAlignment::Right)
            x = out.width - d.width;
        const int y = skip * int(i);
        if (d.outline)
            blendOver(out, d.outline, x, y);
        blendOver(out, d.text, x + outline, y + outline);
    }
    freeAll();
    return true;
}

}  // namespace engine
