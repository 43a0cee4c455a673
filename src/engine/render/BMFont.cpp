/*
 * Turns the bytes of a .fnt file into a BMFontConfig, caches it by path and supplies its page
 * textures. parseBMFont() picks a parser from the first bytes; the parsers reduce their input to
 * FntLine records, which applyLine() checks and stores, and finish() then checks what needs the
 * whole font. get() keeps successful parses in a static map until purgeCache(), which ends the
 * life of the pointers it gave out. pageTexture() works through the TextureCache and converts
 * greyscale pages with applyGreyPageChannels() before they become textures. decodeUtf8() stands
 * apart, giving code points of the kind glyph() looks up.
 */
#include "engine/render/BMFont.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// One "key=value" line of a .fnt file; quoted values may hold spaces.
struct FntLine {
    std::string tag;
    // Values stay as text until applyLine() asks for a number; a key given twice keeps its last
    // value.
    std::map<std::string, std::string> values;

    // Also true for a key without a value, which splitLine() stores as an empty string.
    bool has(const char* key) const { return values.count(key) != 0; }
    // The number must fill the whole value: "12" gives 12, while "12px" and "" fail. On failure
    // `out` keeps what it had, so a caller can preset a default, as applyLine() does with page 0
    // for a char.
    bool integer(const char* key, int& out) const {
        auto it = values.find(key);
        if (it == values.end())
            return false;
        char* end = nullptr;
        long v = std::strtol(it->second.c_str(), &end, 10);
        if (end == it->second.c_str() || *end != '\0')
            return false;
        out = int(v);
        return true;
    }
};

// Takes the first word as the tag and the rest as pairs, in one pass. The line page id=0 file="my
// font.png" gives the tag page, id as 0 and file as my font.png without its quotes. A blank line
// gives an empty tag, which parseText() skips.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0, n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t')
        ++i;
    out.tag = line.substr(start, i - start);
    while (i < n) {
        // The carriage return counts as a blank because std::getline() cuts at the line feed
        // alone, which leaves it at the end of CR LF lines.
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t k = i;
        while (i < n && line[i] != '=' && line[i] != ' ')
            ++i;
        std::string key = line.substr(k, i - k);
        if (i >= n || line[i] != '=') {
            if (!key.empty())
                out.values[key] = "";
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // Without a closing quote the rest of the line is the value. `i` then becomes n + 1,
            // which the `i < n` tests still take as the end.
            if (close == std::string::npos)
                close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t v = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(v, i - v);
        }
        out.values[key] = value;
    }
    return out;
}

// The map is built on first use, so it does not depend on the order in which static objects are
// initialised. It owns the fonts through unique_ptr, so adding further fonts does not move those
// already handed out.
std::map<std::string, std::unique_ptr<BMFontConfig>>& fontCache() {
    static std::map<std::string, std::unique_ptr<BMFontConfig>> s_cache;
    return s_cache;
}

}  // namespace

// The pointer leads into the font's own map, so it lives no longer than the font. Null means the
// font has no such glyph.
const BMGlyph* BMFontConfig::glyph(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontConfig::kerningAmount(uint32_t first, uint32_t second) const {
    if (kerning.empty())
        return 0;
    // `second` is unsigned and fills the low 32 bits without touching `first`. The pair is
    // ordered: 65 then 86 is a different key from 86 then 65.
    auto it = kerning.find((uint64_t(first) << 32) | second);
    return it == kerning.end() ? 0 : it->second;
}

namespace {

// Applies one line (text form), element (XML form) or record (binary form, turned into the
// same keys) to the font. False with `error` set when the line is malformed.
bool applyLine(FntLine& line, const std::string& folder, BMFontConfig& font, bool& haveCommon,
               std::string& error) {
    if (line.tag == "info") {
        // This record is optional: a missing face becomes an empty string, and a missing or
        // unreadable size leaves the default 0.
        font.face = line.values["face"];
        line.integer("size", font.size);
    } else if (line.tag == "common") {
        if (!line.integer("lineHeight", font.lineHeight) || !line.integer("base", font.base)) {
            error = "\"common\" lacks lineHeight or base";
            return false;
        }
        int* channels[] = {&font.alphaChnl, &font.redChnl, &font.greenChnl, &font.blueChnl};
        const char* names[] = {"alphaChnl", "redChnl", "greenChnl", "blueChnl"};
        // Channel rules are optional, so a missing, unreadable or out-of-range value becomes -1
        // instead of an error: alphaChnl=7 is first stored as 7 and then reset. Later code relies
        // on the range -1..4.
        for (int i = 0; i < 4; ++i)
            if (!line.integer(names[i], *channels[i]) || *channels[i] < 0 || *channels[i] > 4)
                *channels[i] = -1;
        haveCommon = true;
    } else if (line.tag == "page") {
        int id = -1;
        if (!line.integer("id", id) || id < 0 || id > 255 || !line.has("file") ||
            line.values["file"].empty()) {
            error = "\"page\" needs an id (0..255) and a file";
            return false;
        }
        // Pages may come in any order. If page 2 comes first the list grows to three, with empty
        // strings at 0 and 1 until their lines arrive; finish() rejects a char that uses one still
        // empty. The limit of 255 on the id also bounds this growth.
        if (int(font.pages.size()) <= id)
            font.pages.resize(size_t(id) + 1);
        font.pages[size_t(id)] = folder + line.values["file"];
    } else if (line.tag == "char") {
        // Apart from `page`, these have no starting value; they are read below only after all
        // eight integer() calls have succeeded.
        int id, x, y, w, h, xo, yo, xa, page = 0;
        if (!line.integer("id", id) || !line.integer("x", x) || !line.integer("y", y) ||
            !line.integer("width", w) || !line.integer("height", h) ||
            !line.integer("xoffset", xo) || !line.integer("yoffset", yo) ||
            !line.integer("xadvance", xa)) {
            error = "\"char\" lacks one of id, x, y, width, height, offsets, xadvance";
            return false;
        }
        line.integer("page", page);
        // Zero width and height are accepted, since a blank such as a space can have an advance
        // and no picture. Offsets and advance may be negative and are not tested. The upper bound
        // of `page` waits for finish(), because page lines may follow the chars.
        if (id < 0 || w < 0 || h < 0 || x < 0 || y < 0 || page < 0) {
            error = "\"char\" has a negative value";
            return false;
        }
        BMGlyph g;
        g.rect = Rect(float(x), float(y), float(w), float(h));
        g.xOffset = xo;
        g.yOffset = yo;
        g.xAdvance = xa;
        g.page = page;
        font.glyphs[uint32_t(id)] = g;
    } else if (line.tag == "kerning") {
        int first, second, amount;
        if (!line.integer("first", first) || !line.integer("second", second) ||
            !line.integer("amount", amount)) {
            error = "\"kerning\" lacks first, second or amount";
            return false;
        }
        // Both halves pass through uint32_t before they are joined; a negative `second` widened
        // directly would set the upper 32 bits and overwrite `first`. The layout must match the
        // key kerningAmount() builds. A repeated pair keeps the last amount.
        font.kerning[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = amount;
    }
    // "chars" and "kernings" counts, and unknown tags, are ignored.
    return true;
}

// The checks that need the whole font.
bool finish(const BMFontConfig& font, bool haveCommon, std::string& error) {
    if (!haveCommon) {
        error = "no \"common\" line";
        return false;
    }
    if (font.pages.empty()) {
        error = "no \"page\" line";
        return false;
    }
    // An empty path marks a gap left by the resize in applyLine(), so it counts as undeclared just
    // like an index past the end. A gap that no char uses is accepted.
    for (const auto& [id, g] : font.glyphs) {
        if (g.page >= int(font.pages.size()) || font.pages[size_t(g.page)].empty()) {
            error = "char " + std::to_string(id) + " uses a page that is not declared";
            return false;
        }
    }
    return true;
}

// Feeds the lines to applyLine() in file order and stops at the first malformed one, dropping the
// half-filled font. Blank lines are counted too, so the number in the error matches the line in a
// text editor.
std::unique_ptr<BMFontConfig> parseText(const std::string& text, const std::string& folder,
                                        std::string& error) {
    auto font = std::make_unique<BMFontConfig>();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveCommon = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        FntLine line = splitLine(raw);
        if (line.tag.empty())
            continue;
        if (!applyLine(line, folder, *font, haveCommon, error)) {
            error = "line " + std::to_string(lineNo) + ": " + error;
            return nullptr;
        }
    }
    return finish(*font, haveCommon, error) ? std::move(font) : nullptr;
}

// The XML form: <font> holding <info>, <common>, <pages><page/></pages>, <chars><char/></chars>
// and <kernings><kerning/></kernings>, with the text form's keys as attributes.
std::unique_ptr<BMFontConfig> parseXml(const std::string& text, const std::string& folder,
                                       std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = "XML error at byte " + std::to_string(parsed.offset) + ": " + parsed.description();
        return nullptr;
    }
    pugi::xml_node root = doc.child("font");
    if (!root) {
        error = "no <font> element";
        return nullptr;
    }
    auto font = std::make_unique<BMFontConfig>();
    bool haveCommon = false;
    // Copies an element's name and attributes into an FntLine, so both text-based forms share the
    // checks in applyLine(). On failure it puts the element's name and byte offset in front of the
    // error already set.
    auto apply = [&](const pugi::xml_node& node) {
        FntLine line;
        line.tag = node.name();
        for (const pugi::xml_attribute& a : node.attributes())
            line.values[a.name()] = a.value();
        if (applyLine(line, folder, *font, haveCommon, error))
            return true;
        error = "<" + line.tag + "> at byte " + std::to_string(node.offset_debug()) + ": " + error;
        return false;
    };
    for (pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        std::string name = node.name();
        // These three are mere containers, so the records are their children, one level down.
        // Other elements directly under the root are applied as records themselves, and unknown
        // ones have no effect.
        if (name == "pages" || name == "chars" || name == "kernings") {
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element && !apply(child))
                    return nullptr;
        } else if (!apply(node)) {
            return nullptr;
        }
    }
    return finish(*font, haveCommon, error) ? std::move(font) : nullptr;
}

// Little-endian reader over one block of the binary form.
struct BinaryBlock {
    const uint8_t* data;
    size_t size;
    // The number readers do not check `at` against `size`; the caller must have checked the
    // block's length first. Values are put together byte by byte, so neither alignment nor the
    // machine's byte order matters: 2C 01 reads as 300.
    unsigned u8(size_t at) const { return data[at]; }
    unsigned u16(size_t at) const { return unsigned(data[at]) | unsigned(data[at + 1]) << 8; }
    // The narrowing to 16 bits brings back the sign: FE FF reads as 65534 and becomes -2, as
    // offsets and kerning amounts need.
    int s16(size_t at) const { return int(int16_t(uint16_t(u16(at)))); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    // A NUL-terminated string from `at`; `at` moves past the NUL. False when there is none.
    bool string(size_t& at, std::string& out) const {
        // The search ends at the block's own end, so a name without its NUL cannot run on into the
        // next block. On failure `at` and `out` are unchanged.
        const void* nul = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        if (!nul)
            return false;
        size_t end = size_t(static_cast<const uint8_t*>(nul) - data);
        out.assign(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
        return true;
    }
};

// The binary form, version 3: "BMF", the version byte, then blocks of a type byte, a 32-bit
// size and the records (1 info, 2 common, 3 page names, 4 chars, 5 kerning pairs).
std::unique_ptr<BMFontConfig> parseBinary(const std::string& text, const std::string& folder,
                                          std::string& error) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Needs at least four bytes, which parseBMFont() checks before it calls this.
    if (bytes[3] != 3) {
        error = "binary form version " + std::to_string(bytes[3]) + "; only version 3 is read";
        return nullptr;
    }
    auto font = std::make_unique<BMFontConfig>();
    bool haveCommon = false;
    size_t at = 4;
    while (at < text.size()) {
        if (text.size() - at < 5) {
            error = "binary form: block header cut short at byte " + std::to_string(at);
            return nullptr;
        }
        unsigned type = bytes[at];
        size_t size = BinaryBlock{bytes + at + 1, 4}.u32(0);
        // At least 5 bytes remain here, so the subtraction cannot wrap, and no sum with a huge
        // size can overflow. With 25 bytes left, a size of 20 passes and 21 fails.
        if (size > text.size() - at - 5) {
            error = "binary form: block " + std::to_string(type) + " at byte " +
                    std::to_string(at) + " runs past the end";
            return nullptr;
        }
        BinaryBlock b{bytes + at + 5, size};
        // `what` may refer to `error` itself, as in fail(error). That works because the new text
        // is built completely before it is assigned.
        auto fail = [&](const std::string& what) {
            error = "binary form: block " + std::to_string(type) + " at byte " +
                    std::to_string(at) + ": " + what;
            return nullptr;
        };
        auto apply = [&](FntLine& line) {
            return applyLine(line, folder, *font, haveCommon, error);
        };
        // Numbers are turned back into text so that binary records pass through the same
        // applyLine() checks as the other forms; the cost is a conversion each way per value.
        auto num = [](long v) { return std::to_string(v); };
        if (type == 1) {
            size_t nameAt = 14;
            std::string face;
            // The face name starts at byte 14, and even an empty name has its NUL, hence the
            // minimum of 15 bytes.
            if (size < 15 || !b.string(nameAt, face))
                return fail("info record cut short");
            FntLine line{"info", {{"face", face}, {"size", num(b.s16(0))}}};
            if (!apply(line))
                return fail(error);
        } else if (type == 2) {
            // The last byte read is the one at offset 14, so 15 bytes are enough.
            if (size < 15)
                return fail("common record cut short");
            FntLine line{"common",
                         {{"lineHeight", num(b.u16(0))},
                          {"base", num(b.u16(2))},
                          {"alphaChnl", num(b.u8(11))},
                          {"redChnl", num(b.u8(12))},
                          {"greenChnl", num(b.u8(13))},
                          {"blueChnl", num(b.u8(14))}}};
            if (!apply(line))
                return fail(error);
        } else if (type == 3) {
            size_t p = 0;
            // Names carry no id: their order in the block numbers them from 0. An empty name is
            // rejected by applyLine(), which requires a file.
            for (int id = 0; p < size; ++id) {
                std::string name;
                if (!b.string(p, name))
                    return fail("page name without its end");
                if (id > 255)
                    return fail("more than 256 pages");
                FntLine line{"page", {{"id", num(id)}, {"file", name}}};
                if (!apply(line))
                    return fail(error);
            }
        } else if (type == 4) {
            // Whole records are what keep the unchecked reads below inside the block; an empty
            // block passes and adds nothing.
            if (size % 20 != 0)
                return fail("size is not a whole number of 20-byte chars");
            for (size_t p = 0; p < size; p += 20) {
                FntLine line{"char",
                             {{"id", num(long(b.u32(p)))},
                              {"x", num(b.u16(p + 4))},
                              {"y", num(b.u16(p + 6))},
                              {"width", num(b.u16(p + 8))},
                              {"height", num(b.u16(p + 10))},
                              {"xoffset", num(b.s16(p + 12))},
                              {"yoffset", num(b.s16(p + 14))},
                              {"xadvance", num(b.s16(p + 16))},
                              {"page", num(b.u8(p + 18))}}};
                if (!apply(line))
                    return fail(error);
            }
        } else if (type == 5) {
            if (size % 10 != 0)
                return fail("size is not a whole number of 10-byte kerning pairs");
            for (size_t p = 0; p < size; p += 10) {
                FntLine line{"kerning",
                             {{"first", num(long(b.u32(p)))},
                              {"second", num(long(b.u32(p + 4)))},
                              {"amount", num(b.s16(p + 8))}}};
                if (!apply(line))
                    return fail(error);
            }
        }
        // Blocks of other types are skipped.
        at += 5 + size;
    }
    return finish(*font, haveCommon, error) ? std::move(font) : nullptr;
}

}  // namespace

// The order of the tests matters, because the text parser is the fallback and takes whatever the
// others did not claim. Binary input needs four bytes so that the version byte exists. Leading
// blanks are allowed before the '<' of the XML form, but not before the binary mark.
std::unique_ptr<BMFontConfig> parseBMFont(const std::string& text, const std::string& folder,
                                          std::string& error) {
    if (text.size() >= 4 && text.compare(0, 3, "BMF") == 0)
        return parseBinary(text, folder, error);
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<')
        return parseXml(text, folder, error);
    // A UTF-8 byte-order mark before an XML declaration.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 && text.size() > 3 && text[3] == '<')
        return parseXml(text, folder, error);
    return parseText(text, folder, error);
}

namespace BMFont {

// The key is the path exactly as given, so two spellings of one path are parsed separately.
// Failures are not cached: the next call reads the file again and can succeed if it has appeared
// since. The returned font belongs to the cache; do not keep the pointer across purgeCache().
const BMFontConfig* get(const std::string& fntFile) {
    auto& cache = fontCache();
    auto it = cache.find(fntFile);
    if (it != cache.end())
        return it->second.get();
    std::string text = FileUtils::getInstance()->getStringFromFile(fntFile);
    if (text.empty()) {
        logf(LogLevel::Warn, "BMFont", "%s: font file missing or empty", fntFile.c_str());
        return nullptr;
    }
    // The slash stays in the prefix, so fonts/title.fnt gives fonts/ and its page names can be
    // appended directly. A path without a slash gives an empty prefix.
    size_t slash = fntFile.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : fntFile.substr(0, slash + 1);
    std::string error;
    std::unique_ptr<BMFontConfig> font = parseBMFont(text, folder, error);
    if (!font) {
        logf(LogLevel::Warn, "BMFont", "%s: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    // Taken before the move, which leaves `font` null while the object itself stays at the same
    // address.
    const BMFontConfig* result = font.get();
    cache[fntFile] = std::move(font);
    return result;
}

// Destroys the fonts, and with them the glyph pointers taken from them. Textures held by the
// TextureCache are not touched here.
void purgeCache() {
    fontCache().clear();
}

bool applyGreyPageChannels(const BMFontConfig& font, Image& image) {
    if (font.alphaChnl < 0 || font.alphaChnl > 4)
        return false;
    std::vector<uint8_t>& px = image.pixels();
    // A full pass before the first write, so that a mismatch in the last pixel still leaves the
    // image unchanged. Pixels are four bytes each, with alpha last.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i + 3] != 255 || px[i] != px[i + 1] || px[i] != px[i + 2])
            return false;
    // The page's one grey is the glyph. Alpha takes what its channel holds: the glyph's
    // coverage for glyph, outline or both (a grey page has no outline of its own), else
    // zero or one. A colour channel holding the glyph shows it at full brightness wherever
    // it covers (the grey is the glyph drawn over black, already weighted by its coverage),
    // so it is kept as the premultiplied value; one is full brightness, zero black. A
    // channel the file does not name counts as the glyph.
    auto shape = [](int content) { return content < 0 || content <= 2; };
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        // Copied first, because px[i] is overwritten before the other channels are worked out.
        const uint8_t grey = px[i];
        const uint8_t alpha = shape(font.alphaChnl) ? grey : font.alphaChnl == 4 ? 255 : 0;
        auto colour = [&](int content) -> uint8_t {
            // The minimum keeps a colour from exceeding its alpha, as premultiplied pixels
            // require. With grey 128, glyph in alpha and one in the colours, the pixel becomes 128
            // in all four channels: white at about half coverage. With zero in alpha, the colours
            // become 0 as well.
            return shape(content) ? std::min(grey, alpha) : content == 4 ? alpha : 0;
        };
        px[i] = colour(font.redChnl);
        px[i + 1] = colour(font.greenChnl);
        px[i + 2] = colour(font.blueChnl);
        px[i + 3] = alpha;
    }
    return true;
}

Texture2D* pageTexture(const BMFontConfig& font, size_t page) {
    if (page >= font.pages.size() || font.pages[page].empty())
        return nullptr;
    const std::string& path = font.pages[page];
    TextureCache* cache = TextureCache::getInstance();
    // Without a rule for alpha there is nothing to convert by, so the ordinary load by path is
    // enough.
    if (font.alphaChnl < 0 || font.alphaChnl > 4)
        return cache->addImage(path);
    // Pages of fonts that say what their channels hold are decoded here to see whether they
    // are greyscale; the
    // converted ones are cached under a key of their own, the others under their path.
    const std::string greyKey = path + "#grey-coverage";
    // Both keys are tried before decoding, so a page already in the cache costs no second read of
    // its file.
    if (Texture2D* t = cache->getTextureForKey(greyKey))
        return t;
    if (cache->getTextureForKey(path))
        return cache->addImage(path);  // decoded already, not greyscale
    Image image;
    if (!image.initWithFile(path))
        return nullptr;
    // The conversion must come before the image is moved into the texture; its result also chooses
    // the cache key below.
    bool grey = applyGreyPageChannels(font, image);
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    if (!texture)
        return nullptr;
    // A converted texture no longer shows the file's own pixels, so it is not given the file's
    // path.
    if (!grey)
        texture->setPath(path);
    cache->addTexture(grey ? greyKey : path, texture);
    return texture;
}

}  // namespace BMFont

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    // One code point uses at least one byte, so the byte count is an upper bound and the vector
    // does not grow again.
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many continuation bytes follow: 0xxxxxxx none,
        // 110xxxxx one, 1110xxxx two, 11110xxx three. Anything else, such as a stray continuation
        // byte, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC, six bits being
        // added per byte.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= n) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Steps over the lead byte alone, so that the bytes after it are examined afresh and a
        // valid character there is not lost. E2 82 41 gives U+FFFD twice and then the letter A. A
        // sequence cut off by the end of the text is treated the same way.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
