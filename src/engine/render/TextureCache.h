// TextureCache: one Texture2D per image file, shared by every sprite that shows it.
//
// The cache keeps one reference per texture. addImage() loads on first use and logs a
// missing or broken file once per call (returning null). addImageDeferred() reads only a
// PNG's size and leaves its decoding for later: the sprite sheets are registered that way at
// start-up, so the first frame pays only for what it shows. A deferred texture decodes at
// its first draw, or earlier through decodeDeferred() (a few a frame, after the first frame)
// or decodeAllDeferred() (everything now). removeUnusedTextures() drops the textures nobody
// else holds, e.g. after leaving a scene. A picture whose file has not arrived yet
// (LateAssets) gets a deferred texture of the size its manifest gives, whichever call asks for
// it; it decodes only once the file is there. One instance per process, main-thread API.
//
// With the decoding thread started (the windowed game), deferred textures are decoded on it
// and the main thread only takes the pixels and uploads them, so a big sheet costs no frame
// its decode time. Until decodeAllAhead() the thread decodes only the textures asked for
// (prioritize()): before the first frame, the pictures of the title screen, while the main
// thread opens the window, without competing with it for the rest. Decoding ahead stops
// while the pixels delivered and not yet taken reach kAheadBytes: on a slow main thread the
// whole set of sheets would otherwise sit decoded in memory at once, beside the driver's
// copies. Pictures asked for are decoded whatever the amount. Processes that fork (the bot)
// do not start it: a forked child has no threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of an image file (relative names go through FileUtils); null on failure.
    // `premultiplied`: the file stores colours multiplied by alpha (a sheet's metadata says
    // so); the first load of a path decides how it is read.
    Texture2D* addImage(const std::string& path, bool premultiplied = false);
    // The texture of an image file, its pixels decoded on first need (a PNG whose header
    // gives its size; any other file is decoded at once, as by addImage). Null when the
    // file is missing or its header is unreadable (logged).
    Texture2D* addImageDeferred(const std::string& path, bool premultiplied = false);
    // Decodes deferred textures, oldest first, until `budgetSeconds` have passed (at least
    // one), uploading each to GL too when `upload` is set (a GL context must be current).
    // Textures the decoding thread has not delivered yet, and those whose file has not
    // arrived, are left for a later call. Returns how many remain deferred.
    size_t decodeDeferred(double budgetSeconds, bool upload);
    // Decodes every deferred texture now (no GL upload): e.g. before forking workers that
    // draw, so they share the pixels instead of each decoding them again. Those whose file
    // has not arrived stay deferred.
    void decodeAllDeferred();
    size_t getDeferredCount() const { return _deferred.size(); }

    // Starts the thread that decodes deferred textures (those added before too), at first
    // only those asked for.
    void startDecodeThread();
    // From now on the thread decodes every deferred texture, those asked for first.
    void decodeAllAhead();
    // Lets the thread finish the picture in hand and joins it; what it has not decoded is
    // decoded on the main thread when needed, as without it. Also done by the destructor.
    void stopDecodeThread();
    // Has the decoding thread decode a deferred texture next (even before decodeAllAhead()):
    // a sprite shows it.
    void prioritize(Texture2D* texture);
    // Caches a texture made elsewhere under `key` (retained).
    void addTexture(const std::string& key, Texture2D* texture);
    // The cached texture of `key`, or null; never loads.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTextureForKey(const std::string& key);
    // Drops every texture whose only owner is the cache.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // A 1 × 1 opaque white texture for plain colour quads (layers, panels).
    Texture2D* getWhiteTexture();

    ~TextureCache();

    // How many bytes of decoded pixels the thread may hold for the main thread to take before
    // it stops decoding ahead: by default one big sheet.
    static constexpr size_t kAheadBytes = size_t(16) << 20;
    void setAheadBytes(size_t bytes);

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> _textures;
    // Cached textures still to decode, in the order they were added (the cache owns them).
    std::deque<Texture2D*> _deferred;
    void forgetDeferred(Texture2D* texture);
    void queueForThread(Texture2D* texture);
    void decodeThreadLoop();
    // Bytes of pixels the thread delivered that the main thread has not taken (with
    // _queueMutex held); forgets the jobs taken or dropped.
    size_t heldBytes();

    std::thread _thread;
    std::mutex _queueMutex;  // guards the queues, _delivered, _ahead, _aheadBytes, _stopping
    std::condition_variable _queueChanged;
    std::deque<std::shared_ptr<PendingPixels>> _urgent;    // asked for, in that order
    std::deque<std::shared_ptr<PendingPixels>> _queue;     // the rest, decoded once _ahead
    std::vector<std::weak_ptr<PendingPixels>> _delivered;  // decoded, maybe not taken yet
    bool _ahead = false;
    bool _stopping = false;
    size_t _aheadBytes = kAheadBytes;
    Texture2D* _white = nullptr;
    static TextureCache* _instance;
};

}  // namespace engine
