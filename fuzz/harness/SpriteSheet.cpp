// Sprite sheets: the bytes are a sheet's .plist, loaded by the sprite-frame cache next to a
// real 64 x 64 texture ("sheet.png"); every frame it registered is looked up and measured,
// and the plist reader's point, size and rect helpers see every string of the document.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Plist.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

namespace {

void touchStrings(const engine::PlistValue& v, int depth) {
    if (depth > 64)
        return;
    if (v.kind == engine::PlistValue::Kind::String) {
        engine::Vec2 point;
        engine::Size size;
        engine::Rect rect;
        engine::parsePlistPoint(v.text, point);
        engine::parsePlistSize(v.text, size);
        engine::parsePlistRect(v.text, rect);
    }
    v.asNumber();
    v.asBool();
    for (const engine::PlistValue& item : v.array)
        touchStrings(item, depth + 1);
    for (const auto& [key, item] : v.dict)
        touchStrings(item, depth + 1);
}

const std::string& sheetFolder() {
    static const std::string s_folder = [] {
        std::string folder = fuzzScratchFolder() + "sheets/";
        engine::FileUtils::getInstance()->createDirectory(folder);
        std::vector<std::uint8_t> pixels(64 * 64 * 4, 0x80);
        engine::Image::savePNG(folder + "sheet.png", 64, 64, pixels.data());
        // Held for the whole run, so clearing unused textures never drops it.
        engine::TextureCache::getInstance()->addImage(folder + "sheet.png")->retain();
        return folder;
    }();
    return s_folder;
}

}  // namespace

void fuzzSpriteSheet(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    const std::string path = sheetFolder() + "sheet.plist";
    const std::string xml = asText(data, size);
    std::string error;
    std::optional<engine::PlistValue> doc = engine::parsePlist(xml, error);
    if (doc)
        touchStrings(*doc, 0);

    if (!engine::FileUtils::getInstance()->writeStringToFile(xml, path))
        return;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithFile(path) && doc) {
        if (const engine::PlistValue* frames = doc->find("frames")) {
            for (const auto& [name, value] : frames->dict) {
                if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name))
                    (void)frame->getRect();
            }
        }
        cache->findFrame("images/game/rock1.png");
    }
    cache->removeSpriteFramesFromFile(path);
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

}  // namespace fuzz
