/*
 * Lays out and draws text in one of two ways, chosen by whether _bmfont is set. Bitmap fonts
 * become placed glyph rectangles that index into page textures; TrueType text becomes one texture
 * holding the whole string, with colour and outline already in its pixels. Setters store their
 * value and call relayout, which rebuilds the glyphs or the texture and sets the content size;
 * draw then only transforms the result. A single unwrapped TrueType line is merely measured at
 * layout, and fillTTF renders it at the first draw that needs geometry. Open fonts are shared by
 * all labels through one cache.
 */
#include "engine/render/Label.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/QuadUtil.h"
#include "engine/render/TextLines.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "Label";

// Asset fonts for what a label's own font cannot draw (setFallbackFonts).
std::vector<std::string>& fallbackFonts() {
    static std::vector<std::string> s_files;
    return s_files;
}

// Open fonts by (path, pixel size, outline); they live for the process.
class FontCache {
public:
    // Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes last. Entries can
    // be null, because get() stores failed opens too.
    ~FontCache() {
        for (auto& [key, font] : _fonts)
            if (font)
                TTF_CloseFont(font);
        if (TTF_WasInit())
            TTF_Quit();
    }
    // `outline` > 0 opens a font of its own with that outline set for good: switching the
    // outline of a shared font on and off would throw away its glyph cache every time.
    TTF_Font* get(const std::string& path, int size, int outline = 0) {
        // SDL_ttf starts with the first font asked for. A failed start is not stored in the map,
        // so the next request tries again.
        if (!TTF_WasInit() && TTF_Init() != 0) {
            logf(LogLevel::Error, kTag, "SDL_ttf does not start: %s", TTF_GetError());
            return nullptr;
        }
        // The three parts keep variants of one file apart: "a.ttf" at 24 pixels with outline 2 is
        // stored as "a.ttf#24#2", its plain letters as "a.ttf#24#0".
        std::string key = path + "#" + std::to_string(size) + "#" + std::to_string(outline);
        auto it = _fonts.find(key);
        if (it != _fonts.end())
            return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (font && outline > 0)
            TTF_SetFontOutline(font, outline);
        // Null is stored as well, so a file that cannot be opened is tried once per size and
        // outline rather than at every layout.
        _fonts[key] = font;
        return font;
    }
    // The first fallback font that can draw every character of `text` (the first that opens
    // for an empty one), or null; its path goes to `path`.
    TTF_Font* fallback(int size, const std::vector<uint32_t>& text, std::string& path);

private:
    std::map<std::string, TTF_Font*> _fonts;
};

FontCache& fonts() {
    static FontCache s_fonts;
    return s_fonts;
}

// Line breaks and plain spaces need no glyph, so a font lacking them still qualifies. An empty
// text is satisfied by any font, which is how renderTTF asks for the first fallback that opens.
bool fontHasAll(TTF_Font* font, const std::vector<uint32_t>& text) {
    for (uint32_t cp : text) {
        if (cp == '\n' || cp == ' ')
            continue;
        if (!TTF_GlyphIsProvided32(font, cp))
            return false;
    }
    return true;
}

// The list order is the order of preference, and one font has to cover the whole text, since a
// label is never mixed from several. `path` is written only on success; the caller needs it to
// open the outlined variant of the same file.
TTF_Font* FontCache::fallback(int size, const std::vector<uint32_t>& text, std::string& path) {
    for (const std::string& file : fallbackFonts()) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(file);
        TTF_Font* f = full.empty() ? nullptr : get(full, size);
        if (f && fontHasAll(f, text)) {
            path = full;
            return f;
        }
    }
    return nullptr;
}

// One warning for a text with characters that neither the label's font nor a fallback font
// has, naming those not named before, so that a table's new character shows in the log
// rather than only as a box (and a table of them does not flood it).
void reportMissingGlyphs(TTF_Font* font, const std::vector<uint32_t>& text,
                         const std::string& shown) {
    static std::set<uint32_t> s_reported;
    std::string codes;
    for (uint32_t cp : text) {
        // The insert stands last so that it runs only for characters the font lacks; placed
        // earlier, it would mark drawable ones as reported and silence a later warning about them
        // in another font.
        if (cp == '\n' || cp == ' ' || TTF_GlyphIsProvided32(font, cp) ||
            !s_reported.insert(cp).second)
            continue;
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", unsigned(cp));
        codes += code;
    }
    if (!codes.empty())
        logf(LogLevel::Warn, kTag, "no font has%s (in \"%s\"): shown as boxes", codes.c_str(),
             shown.c_str());
}

// Code points that are space, whatever box the font gives them.
bool isBlank(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment align) {
    // Alignment and text are written to the fields directly, so the font setter at the end does
    // the only layout. The label is returned autoreleased: a caller that keeps it must retain it
    // or add it to a parent.
    auto* l = new Label();
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->_hAlign = align;
    l->_text = text;
    l->setBMFontFilePath(fntFile);
    l->autorelease();
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // As with bitmap labels, everything is stored before setTTFFont, which triggers the one
    // layout; going through the setters would render the text several times.
    auto* l = new Label();
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->_text = text;
    l->_dimensions = dimensions;
    l->_hAlign = h;
    l->_vAlign = v;
    l->setTTFFont(fontFile, fontSize);
    l->autorelease();
    return l;
}

Label::~Label() {
    for (Texture2D* t : _pages)
        if (t)
            t->release();
    if (_ttfTexture)
        _ttfTexture->release();
}

void Label::setString(const std::string& text) {
    if (text == _text)
        return;
    _text = text;
    relayout();
}

void Label::setBMFontFilePath(const std::string& fntFile) {
    _fontFile = fntFile;
    for (Texture2D* t : _pages)
        if (t)
            t->release();
    _pages.clear();
    _bmfont = BMFont::get(fntFile);
    if (_bmfont) {
        for (size_t page = 0; page < _bmfont->pages.size(); ++page) {
            Texture2D* t = BMFont::pageTexture(*_bmfont, page);
            if (t)
                t->retain();
            // A page that did not load is still pushed, as null, so that the index in _pages stays
            // equal to the page number in the glyphs. Loops over _pages must therefore test for
            // null.
            _pages.push_back(t);
        }
    }
    relayout();
}

void Label::setTTFFont(const std::string& fontFile, float fontSize) {
    // Clearing _bmfont is what switches the label to TrueType, since relayout, draw and
    // getTextSize all test it.
    _bmfont = nullptr;
    _fontFile = fontFile;
    _fontSize = fontSize;
    relayout();
}

void Label::setFontSize(float size) {
    if (_bmfont || size == _fontSize)
        return;
    _fontSize = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlign = h;
    _vAlign = v;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor)
        return;
    // The colour is part of the rendered TrueType pixels, so a change means rendering again.
    // Bitmap glyphs do not use it; they take their tint from the displayed colour in draw.
    _textColor = color;
    if (!_bmfont)
        relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    _outlineColor = color;
    _outlineSize = std::max(0, size);
    if (!_bmfont)
        relayout();
}

void Label::relayout() {
    markBatchesChanged();
    if (_bmfont) {
        layoutBMFont();
    } else if (!_fontFile.empty() || _fontSize > 0) {
        renderTTF();
    }
}

// Works in two passes, because a line can be centred or right-aligned only once its width and that
// of the widest line are known. The first places glyphs from x = 0 with y measured down from the
// line's top; the second shifts them into the box and turns y upwards.
void Label::layoutBMFont() {
    _glyphs.clear();
    std::vector<uint32_t> text = decodeUtf8(_text);
    const float lineH = float(_bmfont->lineHeight);
    // First pass: glyphs per line in line-local x, and the width of each line.
    struct Line {
        size_t first, count;
        float width;
    };
    // Starting with one line keeps lines.back() valid throughout and makes an empty text one line
    // high.
    std::vector<Line> lines{{0, 0, 0}};
    float penX = 0;
    uint32_t prev = 0;
    for (uint32_t cp : text) {
        if (cp == '\n') {
            lines.back().width = penX;
            lines.push_back({_glyphs.size(), 0, 0});
            penX = 0;
            // Zero means no previous character, so no kerning is applied across a line break.
            prev = 0;
            continue;
        }
        const BMGlyph* g = _bmfont->glyph(cp);
        // A character the font lacks takes no room and leaves `prev` as it was, so its two
        // neighbours are kerned as if they stood side by side.
        if (!g)
            continue;
        if (prev)
            penX += float(_bmfont->kerningAmount(prev, cp));
        // Spaces only advance: exporters give them a 1 × 1 box that would show as a dot.
        if (g->rect.size.width > 0 && g->rect.size.height > 0 && !isBlank(cp)) {
            float x0 = penX + float(g->xOffset);
            // y measured down from the line's top for now.
            float top = float(g->yOffset);
            _glyphs.push_back(
                {x0, top, x0 + g->rect.size.width, top + g->rect.size.height, g->rect, g->page});
            ++lines.back().count;
        }
        penX += float(g->xAdvance);
        prev = cp;
    }
    lines.back().width = penX;
    float textW = 0;
    for (const Line& l : lines)
        textW = std::max(textW, l.width);
    float textH = lineH * float(lines.size());
    // A dimension of zero or less means that the box fits the text on that axis. It never wraps
    // lines here; a longer line just runs past the box.
    float boxW = _dimensions.width > 0 ? _dimensions.width : textW;
    float boxH = _dimensions.height > 0 ? _dimensions.height : textH;
    // `top` is the upper edge of the text, measured up from the box's bottom. With a box 100 high
    // and text 60 high it is 100 for top, 80 for centre and 60 for bottom alignment.
    float top = boxH;
    if (_dimensions.height > 0) {
        if (_vAlign == TextVAlignment::Center)
            top = boxH - (boxH - textH) * 0.5f;
        if (_vAlign == TextVAlignment::Bottom)
            top = textH;
    }
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float dx = 0;
        if (_hAlign == TextHAlignment::Center)
            dx = (boxW - l.width) * 0.5f;
        if (_hAlign == TextHAlignment::Right)
            dx = boxW - l.width;
        float lineTop = top - lineH * float(li);
        for (size_t i = l.first; i < l.first + l.count; ++i) {
            PlacedGlyph& g = _glyphs[i];
            // Both values are computed before either is stored, since each new edge comes from the
            // opposite old one. With lineTop 80, a glyph from 4 to 24 below the line's top ends up
            // from 56 to 76.
            float y0 = lineTop - g.y1, y1 = lineTop - g.y0;
            g.x0 += dx;
            g.x1 += dx;
            g.y0 = y0;
            g.y1 = y1;
        }
    }
    setContentSize(Size(boxW, boxH));
}

void Label::renderTTF() {
    if (_ttfTexture) {
        _ttfTexture->release();
        _ttfTexture = nullptr;
    }
    // These two mark a measured line whose pixels are still to be rendered. They belong to the
    // previous text, so they are cleared before any early return; otherwise fillTTF would run
    // without a texture.
    _ttfFont = _ttfOutlineFont = nullptr;
    int px = std::max(1, int(std::lround(_fontSize)));
    TTF_Font* font = nullptr;
    std::string path = FileUtils::getInstance()->fullPathForFilename(_fontFile);
    if (!path.empty())
        font = fonts().get(path, px);
    std::vector<uint32_t> cps = decodeUtf8(_text);
    if (!font) {
        // Once a font file: every label of a screen shares it, and a missing one would
        // otherwise repeat the line hundreds of times a screen.
        static std::set<std::string> s_unopened;
        if (!_fontFile.empty() && s_unopened.insert(_fontFile).second)
            logf(LogLevel::Warn, kTag, "%s: font cannot be opened; using a fallback font",
                 _fontFile.c_str());
        font = fonts().fallback(px, {}, path);
    }
    // A single missing character moves the whole text to a fallback font that has them all. `path`
    // changes along with the font so that the outline below comes from the same file. When no
    // fallback covers the text, the first font stays and boxes are shown.
    if (font && !fontHasAll(font, cps)) {
        std::string fbPath;
        if (TTF_Font* fb = fonts().fallback(px, cps, fbPath)) {
            font = fb;
            path = fbPath;
        } else {
            reportMissingGlyphs(font, cps, _text);
        }
    }
    // Nothing will be drawn, but an empty label without a fixed width still reports the font's
    // height, so it takes up a line vertically.
    if (!font || _text.empty()) {
        setContentSize(_dimensions.width > 0 ? _dimensions
                                             : Size(0, font ? float(TTF_FontHeight(font)) : 0));
        _ttfOrigin = Vec2();
        return;
    }
    TTF_Font* outlineFont = _outlineSize > 0 ? fonts().get(path, px, _outlineSize) : nullptr;
    int wrap = _dimensions.width > 0 ? int(_dimensions.width) : 0;
    // One unwrapped line is as large as SDL_ttf measures it, so its pixels can wait until
    // a renderer needs them (a headless run never does); wrapped text is measured by
    // rendering it.
    if (wrap == 0 && _text.find('\n') == std::string::npos) {
        int w = 0, h = 0;
        if (measureLine(font, outlineFont, outlineFont ? _outlineSize : 0, _text, w, h) && w > 0 &&
            h > 0) {
            _ttfFont = font;
            _ttfOutlineFont = outlineFont;
            // Has the measured size but no pixels yet, so layout and getTextSize already work. The
            // remembered fonts tell draw to fill it first.
            _ttfTexture = Texture2D::createUnfilled(w, h);
            _ttfTexture->retain();
            placeTTF(float(w), float(h));
            return;
        }
    }
    // Reached by wrapped text, by text with line breaks, and by a line whose measuring failed or
    // gave an empty size.
    _ttfTexture = rasteriseTTF(font, outlineFont, wrap);
    if (!_ttfTexture) {
        setContentSize(_dimensions);
        return;
    }
    _ttfTexture->retain();
    placeTTF(float(_ttfTexture->getPixelsWide()), float(_ttfTexture->getPixelsHigh()));
}

// Line breaking gets the width less the outline on both sides: wrap 200 with outline 3 leaves 194
// for the letters. The minimum of 1 matters because 0 means no wrapping. Renders into a new
// texture that the caller must retain, or returns null after logging.
Texture2D* Label::rasteriseTTF(TTF_Font* font, TTF_Font* outlineFont, int wrap) const {
    const int outline = outlineFont ? _outlineSize : 0;
    // The outline grows every line by its width on both sides; the letters get the rest.
    const std::vector<std::string> lines =
        breakLines(font, _text, wrap > 0 ? std::max(1, wrap - 2 * outline) : 0);
    LinePixels drawn;
    std::string error;
    if (!renderLines(font, outlineFont, outline, lines, wrap, _hAlign, _textColor, _outlineColor,
                     drawn, error)) {
        logf(LogLevel::Warn, kTag, "%s: cannot render \"%s\": %s", _fontFile.c_str(), _text.c_str(),
             error.c_str());
        return nullptr;
    }
    Image image;
    // Passing false has the Image multiply the colours by alpha, as textures here expect.
    image.initWithRGBA(drawn.width, drawn.height, std::move(drawn.rgba), false);
    return Texture2D::createWithImage(std::move(image));
}

void Label::setFallbackFonts(std::vector<std::string> fontFiles) {
    fallbackFonts() = std::move(fontFiles);
}

const std::vector<std::string>& Label::getFallbackFonts() {
    return fallbackFonts();
}

// For a bitmap font this is the content size, so it includes any fixed box; for TrueType it is the
// texture's own size, whatever the box.
Size Label::getTextSize() const {
    if (_bmfont || !_ttfTexture)
        return _bmfont ? getContentSize() : Size::ZERO;
    return Size(float(_ttfTexture->getPixelsWide()), float(_ttfTexture->getPixelsHigh()));
}

// Finds the lower left corner of the texture in the box, with y pointing up. Text of 120 × 40 in a
// 200 × 100 box, centred both ways, starts at (40, 30); aligned to the top, its y is 60. Text
// larger than the box gets a negative offset and sticks out rather than being scaled.
void Label::placeTTF(float tw, float th) {
    float boxW = _dimensions.width > 0 ? _dimensions.width : tw;
    float boxH = _dimensions.height > 0 ? _dimensions.height : th;
    float x = 0, y = boxH - th;
    if (_dimensions.width > 0) {
        if (_hAlign == TextHAlignment::Center)
            x = (boxW - tw) * 0.5f;
        if (_hAlign == TextHAlignment::Right)
            x = boxW - tw;
    }
    if (_dimensions.height > 0) {
        if (_vAlign == TextVAlignment::Center)
            y = (boxH - th) * 0.5f;
        if (_vAlign == TextVAlignment::Bottom)
            y = 0;
    }
    _ttfOrigin = Vec2(x, y);
    setContentSize(Size(boxW, boxH));
}

void Label::fillTTF() {
    if (!_ttfFont)
        return;
    // Wrap is 0 because only single unwrapped lines are ever left waiting.
    Texture2D* filled = rasteriseTTF(_ttfFont, _ttfOutlineFont, 0);
    // Cleared whether or not rendering worked, so a failure is logged once instead of being
    // retried at every draw.
    _ttfFont = _ttfOutlineFont = nullptr;
    if (filled && (filled->getPixelsWide() != _ttfTexture->getPixelsWide() ||
                   filled->getPixelsHigh() != _ttfTexture->getPixelsHigh())) {
        logf(LogLevel::Warn, kTag, "%s: \"%s\" renders %dx%d, measured %dx%d", _fontFile.c_str(),
             _text.c_str(), filled->getPixelsWide(), filled->getPixelsHigh(),
             _ttfTexture->getPixelsWide(), _ttfTexture->getPixelsHigh());
    }
    _ttfTexture->release();
    // May be null after a failure; the label then draws nothing until the next layout. Origin and
    // content size stay as measured, even if the rendered size differs.
    _ttfTexture = filled;
    markBatchesChanged();
    if (_ttfTexture)
        _ttfTexture->retain();
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    // A renderer that only counts is served before fillTTF can run, so a measured line is never
    // rendered for it.
    if (!renderer->needsGeometry()) {
        drawCounts(renderer);
        return;
    }
    Vertex colour = colourVertex(getDisplayedColor(), getDisplayedOpacity());
    if (_bmfont) {
        // One submission per page keeps a one-page font to a single batch.
        for (size_t page = 0; page < _pages.size(); ++page) {
            Texture2D* tex = _pages[page];
            if (!tex)
                continue;
            std::vector<Quad> quads;
            float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
            for (const PlacedGlyph& g : _glyphs) {
                if (g.page != int(page))
                    continue;
                FrameUVs uv;
                // Pixel edges become fractions of the page size: x = 64 on a page 256 wide gives
                // 0.25. Texture rows run from top to bottom, so the quad's bottom corners take the
                // larger y.
                float l = g.texRect.getMinX() / tw, r = g.texRect.getMaxX() / tw;
                float t = g.texRect.getMinY() / th, b = g.texRect.getMaxY() / th;
                uv.bl = {l, b};
                uv.br = {r, b};
                uv.tl = {l, t};
                uv.tr = {r, t};
                quads.push_back(makeQuad(transform, g.x0, g.y0, g.x1, g.y1, uv, colour));
            }
            if (!quads.empty())
                renderer->drawQuads(tex, BlendMode::Normal, quads.data(), int(quads.size()));
        }
        return;
    }
    if (_ttfFont)
        fillTTF();  // the first renderer that needs the pixels
    if (!_ttfTexture)
        return;
    FrameUVs uv;
    uv.bl = {0, 1};
    uv.br = {1, 1};
    uv.tl = {0, 0};
    uv.tr = {1, 0};
    float w = float(_ttfTexture->getPixelsWide()), h = float(_ttfTexture->getPixelsHigh());
    Quad q = makeQuad(transform, _ttfOrigin.x, _ttfOrigin.y, _ttfOrigin.x + w, _ttfOrigin.y + h, uv,
                      colour);
    renderer->drawQuads(_ttfTexture, BlendMode::Normal, &q, 1);
}

// Submits the same textures and quad counts as draw, with null in place of the quads. The two must
// change together, including the skipping of null and empty pages, or the counted draws no longer
// match the real ones.
void Label::drawCounts(Renderer* renderer) {
    renderer->counter()->noteTreeDraw();
    if (_bmfont) {
        for (size_t page = 0; page < _pages.size(); ++page) {
            if (!_pages[page])
                continue;
            int count = 0;
            for (const PlacedGlyph& g : _glyphs)
                count += g.page == int(page);
            if (count > 0)
                renderer->drawQuads(_pages[page], BlendMode::Normal, nullptr, count);
        }
        return;
    }
    if (_ttfTexture)
        renderer->drawQuads(_ttfTexture, BlendMode::Normal, nullptr, 1);
}

}  // namespace engine
