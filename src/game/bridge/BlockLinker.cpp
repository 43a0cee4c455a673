// The cross-promotion feed: GGBridge::BlockLinker, initADsForZy() and downloadImage().
//
// Sections: the feed request and its reply; the archive downloads; the hand-over of finished
// unpacking from the worker threads back to the main thread (updateBlockLinker).
//
// An entry becomes ready only when its archive has been unpacked completely and its folder
// is in place, never while the worker is still writing, so a promotion button is never built
// from a half-written folder. The workers report to a small queue that the main thread
// drains once a frame (a Director frame hook that initADsForZy installs); GGBridge::BlockLinker
// itself is touched on the main thread only.
#include <rapidjson/document.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/core/Director.h"
#include "engine/platform/Background.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/MD5.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineSettings.h"
#include "game/bridge/ReplyLog.h"
#include "game/bridge/ZipTools.h"
#include "game/foundation/Math.h"

std::vector<BlockLink> GGBridge::BlockLinker;

namespace {

constexpr const char* kLogTag = "BlockLinker";
constexpr const char* kFeedTag = "json";
constexpr const char* kFeedPath = "/api/blocklinker.php?v=7";

// Finished unpacking, waiting for the main thread. Never destroyed, so a worker still
// running at exit does not touch a dead object.
struct UnpackQueue {
    struct Done {
        int index;
        std::string imageName;
        bool ok;
    };
    std::mutex mutex;
    std::vector<Done> done;
    int running = 0;
};

UnpackQueue& unpackQueue() {
    static UnpackQueue* s_queue = new UnpackQueue();
    return *s_queue;
}

// The image name is the one folder the archive may place in the writable folder.
bool isSafeImageName(const std::string& name, const std::string& writable) {
    if (!ZipTools::isSafeName(name) || name.find('/') != std::string::npos || name == ".")
        return false;
    std::error_code ec;
    namespace fs = std::filesystem;
    fs::path base = fs::weakly_canonical(writable, ec);
    fs::path full = fs::weakly_canonical(fs::path(writable) / name, ec);
    return !ec && full.parent_path() == base;
}

// The member's text with its full length (a NUL inside stays visible to the checks).
std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

void onFeedReply(const engine::HttpResponse& response) {
    if (!logHttpReply(kLogTag, response))
        return;
    rapidjson::Document doc;
    std::string body = response.bodyText();
    engine::JsonError error;
    if (!engine::parseJson(doc, body, &error)) {
        engine::logf(engine::LogLevel::Warn, kLogTag,
                     "feed reply is not a JSON array (not valid JSON at byte %zu: %s)",
                     error.offset, error.reason.c_str());
    } else if (!doc.IsArray()) {
        engine::log(engine::LogLevel::Warn, kLogTag, "feed reply is not a JSON array");
    } else {
        std::string writable = engine::FileUtils::getInstance()->getWritablePath();
        int index = 0;
        for (const rapidjson::Value& element : doc.GetArray()) {
            int at = index++;
            if (!element.IsObject()) {
                engine::logf(engine::LogLevel::Warn, kLogTag,
                             "feed element %d is not an object; skipped", at);
                continue;
            }
            std::optional<std::string> link = stringMember(element, "link");
            std::optional<std::string> imageUrl = stringMember(element, "imageUrl");
            std::optional<std::string> imageName = stringMember(element, "imageName");
            const char* missing = !link        ? "link"
                                  : !imageUrl  ? "imageUrl"
                                  : !imageName ? "imageName"
                                               : nullptr;
            if (missing) {
                engine::logf(engine::LogLevel::Warn, kLogTag,
                             "feed element %d lacks the text \"%s\"; skipped", at, missing);
                continue;
            }
            if (!isSafeImageName(*imageName, writable)) {
                engine::logf(engine::LogLevel::Warn, kLogTag,
                             "feed element %d: image name \"%s\" refused: unsafe path", at,
                             imageName->c_str());
                continue;
            }
            if (!OnlineSettings::isServiceAddress(*imageUrl)) {
                engine::logf(engine::LogLevel::Warn, kLogTag,
                             "feed element %d: image address \"%s\" refused: not https", at,
                             imageUrl->c_str());
                continue;
            }
            if (!OnlineSettings::isWebLink(*link)) {
                engine::logf(engine::LogLevel::Warn, kLogTag,
                             "feed element %d: link \"%s\" refused: not http or https", at,
                             link->c_str());
                continue;
            }
            GGBridge::BlockLinker.push_back(BlockLink{*link, *imageUrl, *imageName, false});
        }
    }
    GGBridge::downloadImage();
}

void onArchiveReply(int index, const std::string& imageUrl, const std::string& imageName,
                    const engine::HttpResponse& response) {
    if (!logHttpReply(kLogTag, response))
        return;
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    std::string archivePath = writable + engine::md5Hex(imageUrl);
    ZipTools* tools = ZipTools::getInstance();  // built here, not racing on a worker
    UnpackQueue& queue = unpackQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        ++queue.running;
    }
    engine::runInBackground(
        [tools, &queue, body = response.body, archivePath, writable, imageName, index] {
            bool ok = tools->saveAndUnZip(body, archivePath, writable, imageName);
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.done.push_back({index, imageName, ok});
            --queue.running;
        });
}

// The hand-over runs once a frame from the Director, installed once per Director.
void installFrameHook() {
    static engine::Director* s_hooked = nullptr;
    engine::Director* director = engine::Director::getInstance();
    if (s_hooked == director)
        return;
    director->addFrameHook([](float) { GGBridge::updateBlockLinker(); });
    s_hooked = director;
}

}  // namespace

void GGBridge::initADsForZy() {
    const std::string& feed = OnlineSettings::getInstance()->feedUrl();
    if (feed.empty()) {
        engine::logf(engine::LogLevel::Info, kLogTag,
                     "feed not requested: feed_url is not set in %s", OnlineSettings::kFileName);
        return;
    }
    // Staging folders left by a run that ended while unpacking.
    UnpackQueue& queue = unpackQueue();
    bool idle;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        idle = queue.running == 0;
    }
    if (idle) {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::string writable = engine::FileUtils::getInstance()->getWritablePath();
        std::vector<fs::path> stale;
        for (const fs::directory_entry& e : fs::directory_iterator(writable, ec))
            if (e.path().filename().string().rfind(".unzip-", 0) == 0)
                stale.push_back(e.path());
        for (const fs::path& p : stale)
            fs::remove_all(p, ec);
    }
    installFrameHook();
    engine::HttpClient::getInstance()->send(
        {OnlineSettings::joinAddress(feed, kFeedPath), kFeedTag, onFeedReply});
}

void GGBridge::downloadImage() {
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (std::size_t i = 0; i < BlockLinker.size(); ++i) {
        BlockLink& entry = BlockLinker[i];
        if (engine::FileUtils::getInstance()->isDirectoryExist(writable + entry.imageName)) {
            entry.ready = true;
            continue;
        }
        int index = int(i);
        std::string url = entry.imageUrl, name = entry.imageName;
        engine::HttpClient::getInstance()->send(
            {url, "", [index, url, name](const engine::HttpResponse& response) {
                 onArchiveReply(index, url, name, response);
             }});
    }
}

void GGBridge::updateBlockLinker() {
    UnpackQueue& queue = unpackQueue();
    std::vector<UnpackQueue::Done> done;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        done.swap(queue.done);
    }
    if (done.empty())
        return;
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (const UnpackQueue::Done& d : done) {
        if (d.index < 0 || std::size_t(d.index) >= BlockLinker.size())
            continue;
        BlockLink& entry = BlockLinker[std::size_t(d.index)];
        if (entry.imageName != d.imageName)
            continue;  // the list was replaced meanwhile
        bool present = engine::FileUtils::getInstance()->isDirectoryExist(writable + d.imageName);
        entry.ready = d.ok && present;
        if (!entry.ready)
            engine::logf(engine::LogLevel::Warn, kLogTag,
                         "%s not unpacked; tried again at the next start", d.imageName.c_str());
    }
}

int GGBridge::unpackingCount() {
    UnpackQueue& queue = unpackQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.running + int(queue.done.size());
}

const BlockLink* GGBridge::pickReadyLink() {
    std::vector<const BlockLink*> ready;
    for (const BlockLink& link : BlockLinker)
        if (link.ready)
            ready.push_back(&link);
    if (ready.empty())
        return nullptr;
    return ready[pro::Math::presentation().range(0, int(ready.size()))];
}
