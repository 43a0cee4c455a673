// SpriteFrameCache: the named frames of every loaded sprite sheet.
//
// addSpriteFramesWithFile() reads a TexturePacker "cocos2d" plist (formats 0 to 3: frame
// rect, offset, rotated flag, source size; the texture named by the metadata, next to the
// plist) and registers its frames under their names, which are the paths the game uses
// ("images/game/rock1.png"). Several sheets may name one texture (an atlas): their frames then
// share it, and sprites of different sheets batch together. Metadata "premultiplyAlpha" true
// says the texture's colours are stored multiplied by alpha, which lets a light-only frame
// carry colour with zero alpha: drawn with the normal blend it adds its light. findFrame() falls
// back to the image file of that path when no sheet has the name. A malformed sheet gives one log
// line and adds nothing.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads a sheet (once; later calls return true at once). False with a log line on failure.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame of a sheet, or null.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The sheet frame, else a frame of the whole image file at that path, else null
    // (with a log line naming the missing frame).
    SpriteFrame* findFrame(const std::string& name);

    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops frames nobody but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getFrameCount() const { return _frames.size(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    std::map<std::string, SpriteFrame*> _frames;
    std::map<std::string, std::set<std::string>> _framesOfFile;
    static SpriteFrameCache* _instance;
};

}  // namespace engine
