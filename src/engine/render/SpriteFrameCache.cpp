/*
 * Parses sprite sheets into named, reference-counted frames and looks them up for sprites. Loading
 * runs from the plist text through readFrame() and a bounds check to addSpriteFrame(). Two maps
 * work together: one holds a reference per name, the other remembers which names a sheet brought,
 * both to unload it and to tell that it is loaded. Textures are requested deferred, so loading a
 * sheet needs only their size, and findFrame() moves a texture forward once a sprite wants it.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/Plist.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "SpriteFrameCache";

// Keeps the trailing slash so a file name can be appended directly: "images/a.plist" gives
// "images/", and "a.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one frame's dict in the sheet's format; false with `problem` set when it is unusable.
bool readFrame(const PlistValue& f, int format, FrameGeometry& g, std::string& problem) {
    if (!f.isDict()) {
        problem = "is not a dict";
        return false;
    }
    // Format 0 stores plain numbers and has no rotation, so rotated keeps its default of false.
    // The later formats store rects, points and sizes as strings that must be parsed.
    if (format == 0) {
        g.rect = Rect(float(f.numberAt("x")), float(f.numberAt("y")), float(f.numberAt("width")),
                      float(f.numberAt("height")));
        g.offset = Vec2(float(f.numberAt("offsetX")), float(f.numberAt("offsetY")));
        // The sign of the original size is dropped, so -64 is read as 64.
        g.originalSize = Size(std::abs(float(f.numberAt("originalWidth"))),
                              std::abs(float(f.numberAt("originalHeight"))));
    } else if (format == 1 || format == 2) {
        if (!parsePlistRect(f.stringAt("frame"), g.rect)) {
            problem = "has no readable \"frame\" rect";
            return false;
        }
        std::string offset = f.stringAt("offset", "{0,0}");
        if (!parsePlistPoint(offset, g.offset)) {
            problem = "has an unreadable \"offset\"";
            return false;
        }
        std::string source = f.stringAt("sourceSize");
        // Without a source size the picture counts as untrimmed. A size that is present but
        // unreadable rejects the frame instead.
        if (source.empty()) {
            g.originalSize = g.rect.size;
        } else if (!parsePlistSize(source, g.originalSize)) {
            problem = "has an unreadable \"sourceSize\"";
            return false;
        }
        // The rotated flag is honoured for format 2 only; in a format 1 sheet it is ignored.
        g.rotated = format == 2 && f.boolAt("rotated");
    } else {
        if (!parsePlistRect(f.stringAt("textureRect"), g.rect)) {
            problem = "has no readable \"textureRect\"";
            return false;
        }
        if (!parsePlistPoint(f.stringAt("spriteOffset", "{0,0}"), g.offset)) {
            problem = "has an unreadable \"spriteOffset\"";
            return false;
        }
        std::string source = f.stringAt("spriteSourceSize");
        if (source.empty()) {
            g.originalSize = g.rect.size;
        } else if (!parsePlistSize(source, g.originalSize)) {
            problem = "has an unreadable \"spriteSourceSize\"";
            return false;
        }
        g.rotated = f.boolAt("textureRotated");
    }
    // This check covers all formats. Only the lower bounds can be tested here, as the texture size
    // is not known to this function; the caller tests the upper ones.
    if (g.rect.size.width <= 0 || g.rect.size.height <= 0 || g.rect.origin.x < 0 ||
        g.rect.origin.y < 0) {
        problem = "has an empty or negative rect";
        return false;
    }
    // One bad dimension replaces both, so the original size is not a mix of two sources.
    if (g.originalSize.width <= 0 || g.originalSize.height <= 0)
        g.originalSize = g.rect.size;
    return true;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::_instance = nullptr;

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!_instance)
        _instance = new SpriteFrameCache();
    return _instance;
}

void SpriteFrameCache::destroyInstance() {
    // The destructor releases the frames. Clearing the pointer afterwards lets the next
    // getInstance() start with an empty cache.
    delete _instance;
    _instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesOfFile.count(plist) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // The path string itself is the key, so the same sheet under another spelling of its path
    // counts as a different one.
    if (isSpriteFramesWithFileLoaded(plist))
        return true;
    std::string xml = FileUtils::getInstance()->getStringFromFile(plist);
    if (xml.empty()) {
        logf(LogLevel::Warn, kTag, "%s: sprite sheet missing or empty", plist.c_str());
        return false;
    }
    std::string error;
    std::optional<PlistValue> doc = parsePlist(xml, error);
    if (!doc) {
        logf(LogLevel::Warn, kTag, "%s: %s", plist.c_str(), error.c_str());
        return false;
    }
    const PlistValue* frames = doc->find("frames");
    if (!frames || !frames->isDict()) {
        logf(LogLevel::Warn, kTag, "%s: no \"frames\" dict", plist.c_str());
        return false;
    }
    int format = 0;
    std::string textureName;
    bool premultiplied = false;
    if (const PlistValue* meta = doc->find("metadata")) {
        premultiplied = meta->boolAt("premultiplyAlpha");
        // A sheet without a format entry is read as format 0. The range test comes before the cast
        // because converting NaN or an oversized double to int is undefined; those become -1 and
        // are refused below.
        double number = meta->numberAt("format", 0);
        format = std::fabs(number) < 1e9 ? int(number) : -1;  // NaN and huge values too
        textureName = meta->stringAt("realTextureFileName", meta->stringAt("textureFileName"));
    }
    if (format < 0 || format > 3) {
        logf(LogLevel::Warn, kTag, "%s: unsupported sheet format %d", plist.c_str(), format);
        return false;
    }
    if (textureName.empty()) {
        // The texture defaults to the sheet's own path with another extension: "images/a.plist"
        // gives "images/a.png". With no dot, substr takes the whole path and the extension is
        // simply added.
        size_t dot = plist.find_last_of('.');
        textureName = plist.substr(0, dot) + ".png";
    } else {
        textureName = folderOf(plist) + textureName;
    }
    // A texture that is still to arrive counts as available, so its sheet can be registered before
    // the file is there.
    if (!FileUtils::getInstance()->isFileExist(textureName) &&
        !LateAssets::getInstance()->isPending(textureName)) {
        logf(LogLevel::Warn, kTag, "%s: its texture %s cannot be loaded (missing)", plist.c_str(),
             textureName.c_str());
        return false;
    }
    // Only the texture's size is read now; its pixels are decoded later (TextureCache). A
    // texture with an unreadable header is logged (once) by the cache.
    Texture2D* texture = TextureCache::getInstance()->addImageDeferred(textureName, premultiplied);
    if (!texture)
        return false;
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    // Creating this entry marks the sheet as loaded. It comes after every early return, so a sheet
    // that failed can be tried again, while one with some skipped frames is not read twice.
    std::set<std::string>& names = _framesOfFile[plist];
    int skipped = 0;
    std::string firstProblem;
    for (const auto& [name, f] : frames->dict) {
        FrameGeometry g;
        std::string problem;
        bool ok = readFrame(f, format, g, problem);
        if (ok) {
            // The rect holds the upright size, so a rotated frame swaps its sides before the
            // bounds check. A 30 by 40 frame at x = 70 in a texture 100 wide ends at 70 + 40 = 110
            // and is skipped.
            float w = g.rotated ? g.rect.size.height : g.rect.size.width;
            float h = g.rotated ? g.rect.size.width : g.rect.size.height;
            if (g.rect.origin.x + w > tw || g.rect.origin.y + h > th) {
                ok = false;
                problem = "lies outside its texture";
            }
        }
        if (!ok) {
            // Only the first problem is kept, so a sheet with many bad frames still gives one log
            // line.
            if (skipped++ == 0)
                firstProblem = "frame \"" + name + "\" " + problem;
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, g.rect, g.rotated, g.offset, g.originalSize);
        addSpriteFrame(frame, name);
        names.insert(name);
        if (format == 3) {
            // Aliases register the same frame object under further names. They are noted for the
            // sheet too, so unloading it removes them along with the main name.
            if (const PlistValue* aliases = f.find("aliases")) {
                for (const PlistValue& alias : aliases->array) {
                    addSpriteFrame(frame, alias.text);
                    names.insert(alias.text);
                }
            }
        }
    }
    if (skipped > 0) {
        logf(LogLevel::Warn, kTag, "%s: %s (%d frame(s) skipped)", plist.c_str(),
             firstProblem.c_str(), skipped);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    // The map's reference is taken before the old frame is released, so adding the same frame
    // again under its name cannot destroy it in between. When a name is already taken, the newest
    // frame wins; sprites holding the old one keep it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) {
    // A frame whose texture is not decoded yet is still returned at once; asking for priority only
    // affects when the pixels are made ready.
    if (SpriteFrame* f = getSpriteFrameByName(name)) {
        if (!f->getTexture()->isDecoded())
            TextureCache::getInstance()->prioritize(f->getTexture());  // a sprite shows it
        return f;
    }
    if (name.empty())
        return nullptr;
    if (FileUtils::getInstance()->isFileExist(name) || LateAssets::getInstance()->isPending(name)) {
        // Its size is enough to build the sprite; the pixels are decoded when first drawn.
        Texture2D* texture = TextureCache::getInstance()->addImageDeferred(name);
        TextureCache::getInstance()->prioritize(texture);  // a sprite shows it
        // This frame is not stored in the map, so each lookup of a plain image makes a new
        // autoreleased one that the caller must retain to keep.
        return SpriteFrame::createWithTexture(texture);
    }
    logf(LogLevel::Warn, kTag, "%s: no such sprite frame or image", name.c_str());
    return nullptr;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesOfFile.find(plist);
    if (it == _framesOfFile.end())
        return;
    for (const std::string& name : it->second) {
        auto f = _frames.find(name);
        // A name listed by two sheets is already gone when the second of them is removed, hence
        // the check.
        if (f != _frames.end()) {
            f->second->release();
            _frames.erase(f);
        }
    }
    _framesOfFile.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 means the map's own reference is the last one, so the release destroys the
        // frame and with it the frame's hold on its texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // The name must leave the sheets' lists before the erase below, since it->first is
            // part of the map node being destroyed.
            for (auto& [file, names] : _framesOfFile)
                names.erase(it->first);
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& [name, f] : _frames)
        f->release();
    _frames.clear();
    // Forgetting the sheets as well lets addSpriteFramesWithFile() read them again later.
    _framesOfFile.clear();
}

}  // namespace engine
