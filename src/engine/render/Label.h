// Label: a line (or lines) of text from a bitmap font (.fnt) or a TrueType font.
//
// BMFont labels lay their glyphs out as quads of the font's page textures; glyphs the font
// lacks are skipped. TTF labels render through SDL2_ttf into a texture of their own, made
// again when the text or style changes (a single unwrapped line is only measured then, and
// rendered when a renderer that needs geometry first draws it, so headless runs never
// rasterise text). A text with characters its font lacks (Chinese, say) is drawn whole in
// the first fallback font that has them all (setFallbackFonts: fonts of the asset folder,
// never the system's); a character no font has is logged once. "\n" breaks lines; a
// dimensions width > 0 wraps TTF text (TextLines) and aligns both kinds inside that box. The
// content size is the text's box (or the dimensions). Anchor (0.5, 0.5); tinted by the displayed
// colour. A font that cannot be loaded gives a log line and an empty label, never null.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/BMFont.h"
#include "engine/render/Renderer.h"

struct _TTF_Font;

namespace engine {

class Texture2D;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment align = TextHAlignment::Left);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    bool isBMFont() const { return _bmfont != nullptr; }
    void setBMFontFilePath(const std::string& fntFile);
    void setTTFFont(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }
    void setFontSize(float size);
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlign, v); }
    // TTF text colour (the node colour tints on top of it).
    void setTextColor(const Color4B& color);
    // TTF outline of `size` pixels around the glyphs.
    void enableOutline(const Color4B& color, int size);
    void disableOutline() { enableOutline(_outlineColor, 0); }

    // The size of the text itself (its lines and outline), which may be less or more than
    // the box that dimensions give.
    Size getTextSize() const;

    // The asset fonts ("fonts/....ttf") that TTF labels fall back to, in order; also what a
    // label whose own font cannot be opened uses.
    static void setFallbackFonts(std::vector<std::string> fontFiles);
    static const std::vector<std::string>& getFallbackFonts();

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    // Glyph quads of a BMFont label, in node space (tests and hit tests).
    size_t getGlyphCount() const { return _glyphs.size(); }

protected:
    Label() = default;
    ~Label() override;
    void relayout();
    void layoutBMFont();
    // Lays a TTF label out; one unwrapped line is only measured, its pixels wait for fillTTF.
    void renderTTF();
    // The text's pixels in `font` (and its outline in `outlineFont`), or null (logged).
    Texture2D* rasteriseTTF(_TTF_Font* font, _TTF_Font* outlineFont, int wrap) const;
    // Places a rendered text of tw × th pixels in the box and sets the content size.
    void placeTTF(float tw, float th);
    // Makes the pixels of a measured-only text.
    void fillTTF();
    // draw() for a renderer that needs no geometry: the same submissions, counts only.
    void drawCounts(Renderer* renderer);

    struct PlacedGlyph {
        float x0, y0, x1, y1;  // node space
        Rect texRect;          // page pixels
        int page;
    };

    std::string _text;
    std::string _fontFile;
    float _fontSize = 0;
    const BMFontConfig* _bmfont = nullptr;
    std::vector<Texture2D*> _pages;  // retained
    std::vector<PlacedGlyph> _glyphs;
    Texture2D* _ttfTexture = nullptr;  // retained; without pixels while _ttfFont is set
    _TTF_Font* _ttfFont = nullptr;     // fonts of a text measured but not rendered yet
    _TTF_Font* _ttfOutlineFont = nullptr;
    Vec2 _ttfOrigin;  // where the rendered texture sits in node space
    Size _dimensions;
    TextHAlignment _hAlign = TextHAlignment::Left;
    TextVAlignment _vAlign = TextVAlignment::Top;
    Color4B _textColor = Color4B::WHITE;
    Color4B _outlineColor = Color4B::BLACK;
    int _outlineSize = 0;
};

}  // namespace engine
