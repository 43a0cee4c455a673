// BMFont files: the bytes are an AngelCode .fnt, parsed directly and then used by a bitmap
// label (with its page textures looked up next to the file) to lay out and draw a text that
// mixes ASCII, accented, CJK and broken UTF-8.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/TextureCache.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

void fuzzBMFont(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    static const std::string s_folder = [] {
        std::string folder = fuzzScratchFolder() + "fonts/";
        engine::FileUtils::getInstance()->createDirectory(folder);
        std::vector<std::uint8_t> pixels(128 * 128 * 4, 0xFF);
        engine::Image::savePNG(folder + "font.png", 128, 128, pixels.data());
        engine::TextureCache::getInstance()->addImage(folder + "font.png")->retain();
        return folder;
    }();
    static engine::NullRenderer s_renderer;
    static const std::string s_sample =
        "Level 12\n\xC3\xA9t\xC3\xA9 \xE5\x85\xB3\xE5\x8D\xA1 \xFF\xC0 AV";

    const std::string text = asText(data, size);
    std::string error;
    if (std::unique_ptr<engine::BMFontConfig> font = engine::parseBMFont(text, s_folder, error)) {
        for (uint32_t cp : engine::decodeUtf8(s_sample)) {
            font->glyph(cp);
            font->kerningAmount('A', cp);
        }
    }

    const std::string path = s_folder + "font.fnt";
    if (engine::FileUtils::getInstance()->writeStringToFile(text, path)) {
        if (engine::Label* label = engine::Label::createWithBMFont(path, s_sample)) {
            label->retain();
            label->setDimensions(200, 0);
            label->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
            s_renderer.beginFrame(720, 1280);
            label->draw(&s_renderer, engine::AffineTransform());
            s_renderer.endFrame();
            label->setString("");
            label->release();
        }
    }
    engine::BMFont::purgeCache();
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

}  // namespace fuzz
