/*
 * Keeps one texture per key and gets deferred ones decoded before they are drawn, on the main
 * thread or a worker. The map owns a reference to each texture; _deferred holds plain pointers, so
 * an entry leaving the map must leave that list too. queueForThread() shares a PendingPixels job
 * between texture and worker, decodeThreadLoop() fills it, and decodeDeferred() takes the result
 * and can upload it. _queueMutex guards what both threads use of the cache and each job has its
 * own mutex; where both are held, _queueMutex is locked first.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/platform/FileUtils.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/PendingPixels.h"

namespace engine {
namespace {

// Decides what addImageDeferred() does: defer the decoding, hand the file to addImage() at once,
// or log and return null.
enum class Header { Png, NotPng, Unreadable };

// The size a PNG file declares in its IHDR chunk, without decoding it. A file that is no PNG
// of a size a texture can have is NotPng: decoding it at once logs what is wrong with it.
Header readPngSize(const std::string& path, int& width, int& height) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    std::FILE* f = full.empty() ? nullptr : std::fopen(full.c_str(), "rb");
    if (!f)
        return Header::Unreadable;
    // Just enough for the 8-byte signature, the chunk's length and type (4 bytes each), and the
    // width and height (4 each).
    unsigned char h[24] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (n < 8 || h[i] != kSignature[i])
            return Header::NotPng;
    uint32_t w = 0, hh = 0;
    // The limits are tested on the unsigned values, before the casts to int below.
    if (!Image::declaredSize(h, n, w, hh) || w == 0 || hh == 0 || w > uint32_t(Image::kMaxSide) ||
        hh > uint32_t(Image::kMaxSide))
        return Header::NotPng;
    width = int(w);
    height = int(hh);
    return Header::Png;
}

}  // namespace

TextureCache* TextureCache::_instance = nullptr;

TextureCache* TextureCache::getInstance() {
    if (!_instance)
        _instance = new TextureCache();
    return _instance;
}

void TextureCache::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

TextureCache::~TextureCache() {
    // The thread must end first: stopDecodeThread() still looks at the textures in _deferred,
    // which the next call releases.
    stopDecodeThread();
    removeAllTextures();
    if (_white)
        _white->release();
}

Texture2D* TextureCache::addImage(const std::string& path, bool premultiplied) {
    auto it = _textures.find(path);
    if (it != _textures.end()) {
        // May wait for the decoding thread if it is at work on this texture. A cached texture
        // keeps the `premultiplied` it was made with, whatever this call passes.
        it->second->decode();
        return it->second;
    }
    if (path.empty())
        return nullptr;
    if (LateAssets::getInstance()->isPending(path))
        return addImageDeferred(path, premultiplied);  // decoded once the file is there
    Image image;
    if (!image.initWithFile(path, premultiplied))
        return nullptr;
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    if (!texture)
        return nullptr;
    texture->setPath(path);
    texture->markReloadable(premultiplied);
    // The cache's own reference; without it the autoreleased texture could vanish while the map
    // still points to it.
    texture->retain();
    _textures[path] = texture;
    return texture;
}

Texture2D* TextureCache::addImageDeferred(const std::string& path, bool premultiplied) {
    auto it = _textures.find(path);
    if (it != _textures.end())
        return it->second;
    int width = 0, height = 0;
    // A file still to arrive has its size in the manifest; it decodes after it arrives.
    const bool waiting = LateAssets::getInstance()->pendingPngSize(path, width, height);
    // A waiting file is not opened, as its size is known already.
    switch (waiting ? Header::Png : readPngSize(path, width, height)) {
        case Header::NotPng:
            return addImage(path, premultiplied);
        case Header::Unreadable:
            logf(LogLevel::Warn, "TextureCache", "%s: %s", path.c_str(),
                 FileUtils::getInstance()->isFileExist(path) ? "unreadable PNG header"
                                                             : "file missing");
            return nullptr;
        case Header::Png:
            break;
    }
    Texture2D* texture = Texture2D::createDeferred(path, width, height, premultiplied);
    texture->retain();
    _textures[path] = texture;
    _deferred.push_back(texture);
    // The thread would find no file for a waiting texture, so that one gets no job here.
    if (_thread.joinable() && !waiting)
        queueForThread(texture);
    return texture;
}

size_t TextureCache::decodeDeferred(double budgetSeconds, bool upload) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool first = true;
    for (auto it = _deferred.begin(); it != _deferred.end();) {
        Texture2D* t = *it;
        if (t->isOnDecodingThread() || t->isWaitingForFile()) {
            ++it;  // its pixels are not ready yet: a later call takes them
            continue;
        }
        // The budget is tested between textures and not before the first, so each call makes
        // progress and may overrun. With 4 ms and textures of 3 ms each, the second starts at 3
        // ms, ends at 6 ms, and the third is left.
        if (!first && std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds)
            break;
        it = _deferred.erase(it);
        if (t->isDecoded())
            continue;  // decoded by a draw meanwhile: costs nothing here
        first = false;
        t->decode();
        if (upload)
            t->glName();
    }
    if (_thread.joinable())
        _queueChanged.notify_one();  // pixels were taken: the thread may decode ahead again
    // Counts the textures skipped above as well as those the budget left over.
    return _deferred.size();
}

// Has no time limit, and blocks on a texture the decoding thread has in hand until that is done.
void TextureCache::decodeAllDeferred() {
    for (auto it = _deferred.begin(); it != _deferred.end();) {
        if ((*it)->isWaitingForFile()) {
            ++it;  // stays for a later call, once its file is there
            continue;
        }
        (*it)->decode();
        it = _deferred.erase(it);
    }
}

void TextureCache::startDecodeThread() {
    if (_thread.joinable())
        return;
    _stopping = false;
    for (Texture2D* t : _deferred)
        if (!t->pendingPixels() && !t->isWaitingForFile())
            queueForThread(t);
    _thread = std::thread([this] { decodeThreadLoop(); });
}

void TextureCache::stopDecodeThread() {
    if (!_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set under the mutex so that the thread cannot miss it between testing its wait condition
        // and going to sleep.
        _stopping = true;
        // A thread started later reads ahead again only after another decodeAllAhead().
        _ahead = false;
        _urgent.clear();
        _queue.clear();
        _delivered.clear();
    }
    _queueChanged.notify_all();
    // The thread finishes the job in hand, which becomes Ready and can still be taken. The jobs
    // dropped from the queues stay Queued; unless cleared below, they would make decodeDeferred()
    // skip their textures on each call.
    _thread.join();
    // What the thread did not take is the main thread's to decode again.
    for (Texture2D* t : _deferred)
        if (t->isOnDecodingThread())
            t->setPendingPixels(nullptr);
}

void TextureCache::decodeAllAhead() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _ahead = true;
    }
    _queueChanged.notify_all();
}

void TextureCache::setAheadBytes(size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Raising the limit can satisfy the thread's wait condition, hence the wake-up.
        _aheadBytes = bytes;
    }
    _queueChanged.notify_all();
}

void TextureCache::queueForThread(Texture2D* texture) {
    auto job = std::make_shared<PendingPixels>();
    // Resolved here because FileUtils belongs to the main thread; the worker gets a finished path.
    job->file = FileUtils::getInstance()->fullPathForFilename(texture->getPath());
    job->premultiplied = texture->isFilePremultiplied();
    texture->setPendingPixels(job);
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _queue.push_back(std::move(job));
    }
    _queueChanged.notify_one();
}

void TextureCache::prioritize(Texture2D* texture) {
    if (!texture || texture->isDecoded() || !texture->pendingPixels())
        return;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Compares job pointers, so it finds this texture's own job. A job already taken or moved
        // to _urgent is not in _queue.
        auto it = std::find(_queue.begin(), _queue.end(), texture->pendingPixels());
        if (it == _queue.end())
            return;  // asked for already, or in hand
        // Urgent jobs are decoded even when reading ahead is off or the byte limit is reached.
        _urgent.push_back(std::move(*it));
        _queue.erase(it);
    }
    _queueChanged.notify_one();
}

void TextureCache::decodeThreadLoop() {
    while (true) {
        std::shared_ptr<PendingPixels> job;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _queueChanged.wait(lock, [this] {
                // Spurious wake-ups just test this again. The limit is checked before a job, not
                // against its size: with 9 MB held and a limit of 10 MB, an image of 4 MB is still
                // decoded.
                return _stopping || !_urgent.empty() ||
                       (_ahead && !_queue.empty() && heldBytes() < _aheadBytes);
            });
            if (_stopping)
                return;
            // The wait guarantees that the chosen queue is not empty, so front() is valid.
            std::deque<std::shared_ptr<PendingPixels>>& from = _urgent.empty() ? _queue : _urgent;
            job = std::move(from.front());
            from.pop_front();
        }
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            // Settles who decodes: decode() claims a Queued job under this same mutex, so just one
            // side gets it.
            if (job->state != PendingPixels::State::Queued)
                continue;  // the main thread needed it first and decoded it itself
            job->state = PendingPixels::State::Decoding;
        }
        // The file is read here, not through FileUtils, which belongs to the main thread.
        Image image;
        std::ifstream in(job->file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (data.empty())
            logf(LogLevel::Warn, "TextureCache", "%s: file missing or empty", job->file.c_str());
        else
            image.initWithEncodedData(data.data(), data.size(), job->file, job->premultiplied);
        // Done before taking the lock, so decode() is not held up by the scan and the main thread
        // is spared it.
        std::vector<uint64_t> opaqueBits =
            Texture2D::opaqueBitsOf(image.pixels(), image.getWidth(), image.getHeight());
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->image = std::move(image);
            job->opaqueBits = std::move(opaqueBits);
            // Set even when decoding failed and the image is empty: decode() may be waiting for
            // Ready and would otherwise never wake.
            job->state = PendingPixels::State::Ready;
        }
        job->ready.notify_all();
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Kept as a weak pointer, so this list does not hold on to the pixels of a texture that
        // has gone.
        _delivered.push_back(job);
    }
}

// Runs inside the thread's wait condition, with _queueMutex held. It adds up finished images not
// yet taken and forgets the rest: of two 1024×1024 images with one taken, 4 MB remain.
size_t TextureCache::heldBytes() {
    size_t bytes = 0;
    auto held = [&bytes](const std::weak_ptr<PendingPixels>& weak) {
        std::shared_ptr<PendingPixels> job = weak.lock();
        if (!job)
            return false;  // its texture is gone
        std::lock_guard<std::mutex> lock(job->mutex);
        if (job->state != PendingPixels::State::Ready)
            return false;  // taken
        bytes += job->image.pixels().size();
        return true;
    };
    // remove_if tests each element exactly once, so adding to `bytes` in the test counts no image
    // twice.
    _delivered.erase(std::remove_if(_delivered.begin(), _delivered.end(),
                                    [&held](const auto& weak) { return !held(weak); }),
                     _delivered.end());
    return bytes;
}

void TextureCache::forgetDeferred(Texture2D* texture) {
    for (auto it = _deferred.begin(); it != _deferred.end(); ++it) {
        if (*it == texture) {
            _deferred.erase(it);
            return;
        }
    }
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture)
        return;
    // Retained before the old entry goes: adding a texture again under its own key could otherwise
    // release its last reference.
    texture->retain();
    removeTextureForKey(key);
    _textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end())
        return;
    Texture2D* t = it->second;
    _textures.erase(it);
    // Must come before release(), which may destroy the texture and leave a dangling pointer in
    // _deferred.
    forgetDeferred(t);
    t->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else uses the texture.
        if (it->second->getReferenceCount() == 1) {
            forgetDeferred(it->second);
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [key, t] : _textures)
        t->release();
    _textures.clear();
    // Textures still referenced elsewhere live on and decode when first needed. _white is not in
    // the map and stays.
    _deferred.clear();
}

Texture2D* TextureCache::getWhiteTexture() {
    if (!_white) {
        Image image;
        image.initWithRGBA(1, 1, {255, 255, 255, 255}, true);
        _white = Texture2D::createWithImage(std::move(image));
        _white->retain();
        // Just a label: the texture is not marked reloadable, so it keeps its pixel for a later GL
        // context.
        _white->setPath("<white>");
    }
    return _white;
}

}  // namespace engine
