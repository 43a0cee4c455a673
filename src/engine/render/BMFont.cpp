#include "engine/render/BMFont.h"

#include <cstdlib>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

// One "key=value" line of a .fnt file; quoted values may hold spaces.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;

    bool has(const char* key) const { return values.count(key) != 0; }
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

std::map<std::string, std::unique_ptr<BMFontConfig>>& fontCache() {
    static std::map<std::string, std::unique_ptr<BMFontConfig>> s_cache;
    return s_cache;
}

}  // namespace

const BMGlyph* BMFontConfig::glyph(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontConfig::kerningAmount(uint32_t first, uint32_t second) const {
    if (kerning.empty())
        return 0;
    auto it = kerning.find((uint64_t(first) << 32) | second);
    return it == kerning.end() ? 0 : it->second;
}

std::unique_ptr<BMFontConfig> parseBMFont(const std::string& text, const std::string& folder,
                                          std::string& error) {
    auto font = std::make_unique<BMFontConfig>();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveCommon = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        FntLine line = splitLine(raw);
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return nullptr;
        };
        if (line.tag.empty())
            continue;
        if (line.tag == "info") {
            font->face = line.values["face"];
            line.integer("size", font->size);
        } else if (line.tag == "common") {
            if (!line.integer("lineHeight", font->lineHeight) || !line.integer("base", font->base))
                return bad("\"common\" lacks lineHeight or base");
            haveCommon = true;
        } else if (line.tag == "page") {
            int id = -1;
            if (!line.integer("id", id) || id < 0 || id > 255 || !line.has("file") ||
                line.values["file"].empty())
                return bad("\"page\" needs an id (0..255) and a file");
            if (int(font->pages.size()) <= id)
                font->pages.resize(size_t(id) + 1);
            font->pages[size_t(id)] = folder + line.values["file"];
        } else if (line.tag == "char") {
            int id, x, y, w, h, xo, yo, xa, page = 0;
            if (!line.integer("id", id) || !line.integer("x", x) || !line.integer("y", y) ||
                !line.integer("width", w) || !line.integer("height", h) ||
                !line.integer("xoffset", xo) || !line.integer("yoffset", yo) ||
                !line.integer("xadvance", xa))
                return bad("\"char\" lacks one of id, x, y, width, height, offsets, xadvance");
            line.integer("page", page);
            if (id < 0 || w < 0 || h < 0 || x < 0 || y < 0 || page < 0)
                return bad("\"char\" has a negative value");
            BMGlyph g;
            g.rect = Rect(float(x), float(y), float(w), float(h));
            g.xOffset = xo;
            g.yOffset = yo;
            g.xAdvance = xa;
            g.page = page;
            font->glyphs[uint32_t(id)] = g;
        } else if (line.tag == "kerning") {
            int first, second, amount;
            if (!line.integer("first", first) || !line.integer("second", second) ||
                !line.integer("amount", amount))
                return bad("\"kerning\" lacks first, second or amount");
            font->kerning[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = amount;
        }
        // "chars" and "kernings" counts, and unknown tags, are ignored.
    }
    if (!haveCommon) {
        error = "no \"common\" line";
        return nullptr;
    }
    if (font->pages.empty()) {
        error = "no \"page\" line";
        return nullptr;
    }
    for (const auto& [id, g] : font->glyphs) {
        if (g.page >= int(font->pages.size()) || font->pages[size_t(g.page)].empty()) {
            error = "char " + std::to_string(id) + " uses a page that is not declared";
            return nullptr;
        }
    }
    return font;
}

namespace BMFont {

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
    size_t slash = fntFile.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : fntFile.substr(0, slash + 1);
    std::string error;
    std::unique_ptr<BMFontConfig> font = parseBMFont(text, folder, error);
    if (!font) {
        logf(LogLevel::Warn, "BMFont", "%s: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    const BMFontConfig* result = font.get();
    cache[fntFile] = std::move(font);
    return result;
}

void purgeCache() {
    fontCache().clear();
}

}  // namespace BMFont

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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
