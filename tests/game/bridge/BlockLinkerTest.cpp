// The cross-promotion feed end to end against a loopback server: feed, download, unpack,
// ready; and the unpacker's defences against hostile archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/platform/MD5.h"
#include "engine/render/TextureCache.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineFixture.h"
#include "game/bridge/ZipTools.h"
#include "game/foundation/Math.h"
#include "game/scenes/CsbButton.h"
#include "game/scenes/ScaledLayer.h"
#include "support/PeakMemory.h"
#include "support/ZipBuilder.h"

namespace fs = std::filesystem;

namespace {

// The path every test hangs its feed reply on; the archives are served by the same loopback server
// under paths of their own.
const char* kFeed = "/api/blocklinker.php";

// Binary mode keeps the bytes as written, so an unpacked file can be compared with its source. A
// file that is missing or cannot be opened reads as empty text, so compare with non-empty content
// when the file must exist.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds one feed object by plain concatenation, with no JSON escaping. A caller that wants a
// backslash or a control character in a name must pass it already escaped for JSON, as the
// refused-names test does.
std::string element(const std::string& link, const std::string& url, const std::string& name) {
    return R"({"link": ")" + link + R"(", "imageUrl": ")" + url + R"(", "imageName": ")" + name +
           R"("})";
}

// Every path under `dir`, relative, sorted; symbolic links are marked with " -> link".
std::vector<std::string> tree(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error-code forms do not throw: a folder that is missing or unreadable ends the walk. An
    // empty result therefore means either an empty folder or none at all.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec))
        out.push_back(fs::relative(it->path(), dir).string() +
                      (it->is_symlink() ? " -> link" : ""));
    // Directory order is unspecified, so without the sort the comparisons with literal lists would
    // depend on the file system.
    std::sort(out.begin(), out.end());
    return out;
}

// Drives the feed through the real HTTP client against the loopback server. A test sets the
// replies, calls initADsForZy and then settles. Downloads and unpacking finish in the background,
// but an entry turns ready only when updateBlockLinker runs, either through settle() or through
// the Director's frames. The list BlockLinker is shared by the whole process, so each test has to
// leave it empty.
class Feed : public OnlineFixture {
protected:
    void TearDown() override {
        // No worker may outlive the folders it writes to.
        EXPECT_TRUE(settle());
        // Cleared only after settling, so that a late hand-over finds the entries it belongs to,
        // and the next test starts with none.
        GGBridge::BlockLinker.clear();
        OnlineFixture::TearDown();
    }
    // Frames until every request is answered and every archive unpacked and handed over.
    bool settle() {
        // Both counts are needed: once the last download is answered no request is pending, yet
        // its archive may still be unpacking. Passing updateBlockLinker makes each pumped frame
        // hand finished archives over; a bare pumpUntil leaves the entries not ready.
        return pumpUntil(
            [] {
                return engine::HttpClient::getInstance()->pendingCount() == 0 &&
                       GGBridge::unpackingCount() == 0;
            },
            GGBridge::updateBlockLinker);
    }
    // A well-formed package: everything lies under the one folder that carries the entry's image
    // name, with a nested folder so that unpacking has to create more than one level.
    std::string archive(const std::string& folder) {
        return ZipBuilder()
            .folder(folder + "/")
            .file(folder + "/index.csb", "{\"layout\": \"" + folder + "\"}")
            .file(folder + "/images/star.png", std::string(3000, '*'))
            .str();
    }
};

}  // namespace

// Feeds nine elements, of which three are usable, and looks at the list twice: once with the files
// on disk but not handed over, and once after settling.
TEST_F(Feed, EntriesAreDownloadedUnpackedAndMarkedReadyOnlyWhenComplete) {
    fs::create_directories(writable() + "appOld");  // unpacked in an earlier run
    // By position in the feed: 0 is appA, 1 is appOld, 2 lacks its image name, 3 has a number as
    // address, 4 climbs out of the folder, 5 names another host over plain http, 6 has a script
    // link, 7 is a bare number and 8 is appB with an unknown extra key, which does no harm. The
    // log lines below count by these positions, not by places in BlockLinker.
    _server.setReply(
        kFeed,
        {200, "[" + element("https://store.test/a", _server.url("/a.zip"), "appA") + "," +
                  element("https://store.test/old", _server.url("/old.zip"), "appOld") +
                  R"(, {"link": "x", "imageUrl": "y"})" +
                  R"(, {"link": "x", "imageUrl": 5, "imageName": "n"})" + "," +
                  element("https://store.test/l", _server.url("/e.zip"), "../escape") + "," +
                  element("https://store.test/l", "http://promo.test/plain.zip", "appPlain") + "," +
                  element("javascript:alert(1)", _server.url("/j.zip"), "appJ") + "," +
                  R"( 17, {"link": "https://store.test/b", "imageUrl": ")" + _server.url("/b.zip") +
                  R"(", "imageName": "appB", "extra": [1]}])"});
    _server.setReply("/a.zip", {200, archive("appA")});
    _server.setReply("/b.zip", {200, archive("appB")});
    engine::LogCapture log;

    GGBridge::initADsForZy();
    // Frames without the hand-over: the folders appear, the entries stay not ready.
    std::string w = writable();
    // Waits for the files themselves, since without the hand-over no flag would ever change. This
    // opens the window in which the folders are complete but appA must still read as not ready.
    ASSERT_TRUE(pumpUntil(
        [&] { return fs::exists(w + "appA/index.csb") && fs::exists(w + "appB/index.csb"); }));

    // Fatal, because the lines below index the list. Elements 0, 1 and 8 survive and keep their
    // feed order, so appB moves up to index 2.
    ASSERT_EQ(GGBridge::BlockLinker.size(), 3u) << "malformed and unsafe elements are skipped";
    EXPECT_EQ(GGBridge::BlockLinker[0].link, "https://store.test/a");
    EXPECT_EQ(GGBridge::BlockLinker[0].imageName, "appA");
    EXPECT_EQ(GGBridge::BlockLinker[1].imageName, "appOld");
    EXPECT_EQ(GGBridge::BlockLinker[2].link, "https://store.test/b");
    EXPECT_EQ(log.count("link \"javascript:alert(1)\" refused: not http or https"), 1)
        << "a link the game would never open is refused when the feed is read";
    // The folder made above is empty, so its mere existence decides; its content is not looked at.
    EXPECT_TRUE(GGBridge::BlockLinker[1].ready) << "an existing folder is ready at once";
    EXPECT_FALSE(GGBridge::BlockLinker[0].ready) << "not ready before the main thread hears";

    ASSERT_TRUE(settle());
    EXPECT_TRUE(GGBridge::BlockLinker[0].ready);
    EXPECT_TRUE(GGBridge::BlockLinker[2].ready);
    EXPECT_EQ(readFile(writable() + "appA/index.csb"), "{\"layout\": \"appA\"}");
    EXPECT_EQ(readFile(writable() + "appB/images/star.png"), std::string(3000, '*'));
    EXPECT_EQ(_server.requestCount("/old.zip"), 0) << "an existing folder is not downloaded again";
    EXPECT_EQ(_server.requestCount("/a.zip"), 1);
    // A download is stored in the writable folder under the MD5 of its address, and must be gone
    // once its content is unpacked.
    EXPECT_FALSE(fs::exists(writable() + engine::md5Hex(_server.url("/a.zip"))))
        << "the archive is deleted after unpacking";
    // Comparing the whole tree, not just the expected files, also catches anything left over from
    // the download or from the refused elements.
    EXPECT_EQ(tree(writable()),
              (std::vector<std::string>{"appA", "appA/images", "appA/images/star.png",
                                        "appA/index.csb", "appB", "appB/images",
                                        "appB/images/star.png", "appB/index.csb", "appOld"}))
        << "no staging folder or archive is left behind";

    EXPECT_EQ(log.count("json completed"), 1);
    // The feed, a.zip and b.zip make three. A fourth would mean that a refused element or the
    // existing folder had been downloaded after all.
    EXPECT_EQ(log.count("response code: 200"), 3) << "the feed and two archives";
    EXPECT_TRUE(log.contains("feed element 2 lacks the text \"imageName\"; skipped"));
    EXPECT_TRUE(log.contains("feed element 3 lacks the text \"imageUrl\"; skipped"));
    EXPECT_TRUE(log.contains("feed element 4: image name \"../escape\" refused"));
    EXPECT_TRUE(
        log.contains("feed element 5: image address \"http://promo.test/plain.zip\" refused"));
    EXPECT_TRUE(log.contains("feed element 7 is not an object; skipped"));
}

// Two entries with the same address map to one archive file name, so their downloads must not
// spoil each other. The first run serves junk to both; the second serves an archive that satisfies
// both.
TEST_F(Feed, EntriesWithOneAddressShareOneArchiveName) {
    std::string url = _server.url("/shared.zip");
    std::string archiveName = writable() + engine::md5Hex(url);
    _server.setReply(kFeed, {200, "[" + element("https://store.test/l1", url, "appX") + "," +
                                      element("https://store.test/l2", url, "appY") + "]"});
    _server.setReply("/shared.zip", {200, "this is not a zip archive"});
    {
        // The inner scope ends this capture before the second run, so the counts of two belong to
        // the failing run alone.
        engine::LogCapture log;
        GGBridge::initADsForZy();
        ASSERT_TRUE(settle());
        // The downloads are not merged: each entry sends its own request even though the address
        // is the same.
        EXPECT_EQ(_server.requestCount("/shared.zip"), 2);
        EXPECT_EQ(log.count(archiveName + ": not a zip archive, nothing unpacked"), 2)
            << "both downloads are written under the MD5 name of their one address";
        EXPECT_EQ(log.count("not unpacked; tried again at the next start"), 2);
    }
    ASSERT_EQ(GGBridge::BlockLinker.size(), 2u);
    // A failed unpack leaves the entry in the list but not ready; only a later start tries it
    // again.
    EXPECT_FALSE(GGBridge::BlockLinker[0].ready);
    EXPECT_FALSE(GGBridge::BlockLinker[1].ready);

    // The next start with a good archive holding both folders.
    GGBridge::BlockLinker.clear();
    _server.setReply(
        "/shared.zip",
        {200, ZipBuilder().file("appX/index.csb", "x").file("appY/index.csb", "y").str()});
    // No appX or appY folder was left by the failed run, so both entries are downloaded afresh
    // instead of being taken for ready.
    GGBridge::initADsForZy();
    ASSERT_TRUE(settle());
    ASSERT_EQ(GGBridge::BlockLinker.size(), 2u);
    EXPECT_TRUE(GGBridge::BlockLinker[0].ready);
    EXPECT_TRUE(GGBridge::BlockLinker[1].ready);
    EXPECT_EQ(readFile(writable() + "appX/index.csb"), "x");
    EXPECT_EQ(readFile(writable() + "appY/index.csb"), "y");
    EXPECT_FALSE(fs::exists(archiveName));
}

// Runs each way the feed or an archive can fail and checks that the outcome is a log line and no
// ready entry. An unusable feed yields no entries at all, while a missing archive still yields its
// entry.
TEST_F(Feed, FailuresAreLoggedAndLeaveEntriesNotReady) {
    struct Case {
        const char* name;
        HttpTestReply feed;
        std::size_t entries;
        const char* logged;
    };
    // The last case sets no reply for its archive, which the server answers with 404. The empty
    // feed is no failure: it is valid and simply has nothing to offer.
    const Case cases[] = {
        {"feed server error", {500, "oops"}, 0, "response failed"},
        {"feed not an array", {200, R"({"link": "x"})"}, 0, "feed reply is not a JSON array"},
        {"feed not JSON", {200, "[{"}, 0, "feed reply is not a JSON array"},
        {"empty feed", {200, "[]"}, 0, "response code: 200"},
        {"archive missing",
         {200, "[" + element("https://store.test/g", _server.url("/gone.zip"), "appG") + "]"},
         1,
         "response code: 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its entries from an empty list, so what an earlier case added cannot
        // leak in.
        GGBridge::BlockLinker.clear();
        _server.setReply(kFeed, c.feed);
        engine::LogCapture log;
        GGBridge::initADsForZy();
        ASSERT_TRUE(settle());
        EXPECT_EQ(GGBridge::BlockLinker.size(), c.entries);
        for (const BlockLink& entry : GGBridge::BlockLinker)
            EXPECT_FALSE(entry.ready);
        EXPECT_TRUE(log.contains(c.logged));
        // Holds for the first case (status 500) and the last (one entry whose archive is missing),
        // where a request itself failed. The three cases between them got a 200, so no transport
        // error is expected of them.
        if (c.feed.status != 200 || c.entries > 0) {
            EXPECT_TRUE(log.contains("response failed"));
            EXPECT_TRUE(log.contains("error buffer: "));
        }
    }
    EXPECT_FALSE(fs::exists(writable() + "appG"));
}

TEST_F(Feed, WithoutAFeedAddressNothingIsContacted) {
    OnlineSettings::getInstance()->set(OnlineSettings::kFeedUrl, "");
    engine::LogCapture log;
    GGBridge::initADsForZy();
    // Read straight after the call, before any frame is pumped, so it shows that no request was
    // even queued.
    EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
    EXPECT_TRUE(log.contains("feed not requested: feed_url is not set in gemlore.ini"));
    EXPECT_TRUE(GGBridge::BlockLinker.empty());
}

// Calls the unpacker directly with one archive that mixes good entries with paths and links
// leading elsewhere. Bad entries are dropped one by one, and the good ones still arrive.
TEST_F(Feed, HostileArchiveEntriesWriteNothingOutsideTheWritableFolder) {
    // A sibling of the writable folder, so one step up from there is enough to reach it and a
    // stray write shows in the tree of _dir.
    std::string outside = _dir.path() + "outside";  // beside the writable folder
    fs::create_directories(outside);
    fs::create_directories(writable());
    std::string archivePath = writable() + "hostile";
    // The unnamed stream closes at the end of this statement, so the archive is complete on disk
    // before it is read. The entry through.txt follows the link entry on purpose: had the link
    // been created, that file would land in `outside`.
    std::ofstream(archivePath, std::ios::binary)
        << ZipBuilder()
               .folder("appH/")
               .file("appH/index.csb", "good")
               .file("../evil.txt", "1")
               .file("appH/../../evil2.txt", "2")
               .file(outside + "/absolute.txt", "3")
               .file("..\\evil3.txt", "4")
               .file("appH\\win.txt", "5")
               .file("appH/v1..2.txt", "6")
               .symlink("appH/link", outside)
               .file("appH/link/through.txt", "7")
               .symlink("appH/passwd", "/etc/passwd")
               .file("gemlore.ini", "feed_url = https://attacker.test")
               .str();
    engine::LogCapture log;
    // Refusing single entries does not fail the archive; the result is true because the image
    // folder itself was unpacked.
    EXPECT_TRUE(ZipTools::getInstance()->unZipInto(archivePath, writable(), "appH"));

    EXPECT_TRUE(tree(outside).empty()) << "nothing was written beside the writable folder";
    // Seen from the parent folder, so evil.txt and evil2.txt would show up here:
    // write/appH/../../evil2.txt is a file beside write. The entry appH/link is now an ordinary
    // folder, created to hold through.txt.
    EXPECT_EQ(tree(_dir.path()),
              (std::vector<std::string>{"outside", "write", "write/appH", "write/appH/index.csb",
                                        "write/appH/link", "write/appH/link/through.txt"}))
        << "only the safe entries of the image folder were unpacked, and no link";
    EXPECT_FALSE(fs::is_symlink(writable() + "appH/link")) << "a symlink entry is skipped";
    // Any \"..\" is refused, even inside a name such as v1..2.txt, and so is any backslash, even
    // where the path would stay inside.
    for (const char* refused : {"../evil.txt", "appH/../../evil2.txt", "..\\evil3.txt",
                                "appH\\win.txt", "appH/v1..2.txt"})
        EXPECT_TRUE(log.contains(std::string("entry \"") + refused + "\" refused: unsafe path"))
            << refused;
    EXPECT_TRUE(log.contains("entry \"" + outside + "/absolute.txt\" refused"));
    EXPECT_EQ(log.count("skipped: symbolic link"), 2);
    // This name is safe as a path but lies outside appH, so a package cannot replace the game's
    // own settings file.
    EXPECT_TRUE(log.contains("\"gemlore.ini\" refused: only \"appH\" belongs here"));
    EXPECT_FALSE(fs::exists(archivePath));
}

// Tests both limits, bytes and entries, just above and exactly at the maximum. A refused archive
// must leave neither its folder nor a partial one behind.
TEST_F(Feed, ZipBombsAreStoppedByTheLimitsAndLeaveNothing) {
    fs::create_directories(writable());
    // One such file is 17,825,792 bytes and fits the limit of 33,554,432; two make 35,651,584 and
    // do not. The limit therefore has to apply to the sum, not to each entry.
    std::string big(17u << 20, '\0');  // compresses to almost nothing
    ZipBuilder tooLarge;
    tooLarge.file("appZ/a.bin", big).file("appZ/b.bin", big);
    ZipBuilder tooMany;
    // Counts from 0 up to and including the limit, which gives 1001 entries, one too many.
    for (int i = 0; i <= ZipTools::kMaxEntries; ++i)
        tooMany.file("appZ/f" + std::to_string(i), "x");
    ZipBuilder justRight;
    for (int i = 0; i < ZipTools::kMaxEntries - 1; ++i)
        justRight.file("appZ/f" + std::to_string(i), "x");
    // The 999 files before it hold one byte each, so this one brings the total to exactly
    // 33,554,432 bytes in exactly 1000 entries. Both limits are inclusive.
    justRight.file("appZ/last.bin", std::string(ZipTools::kMaxUnpackedBytes - 999, '\0'));

    struct Case {
        const char* name;
        std::string bytes;
        bool unpacked;
        const char* logged;
    };
    Case cases[] = {
        {"34 MB in two entries", tooLarge.str(), false, "more than 33554432; nothing unpacked"},
        {"1001 entries", tooMany.str(), false, "1001 entries, more than 1000; nothing unpacked"},
        {"1000 entries, 32 MB", justRight.str(), true, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 1u << 20) << "the archive itself is small";
        std::string path = writable() + "bomb";
        std::ofstream(path, std::ios::binary) << c.bytes;
        engine::LogCapture log;
        EXPECT_EQ(ZipTools::getInstance()->unZipInto(path, writable(), "appZ"), c.unpacked);
        // A refused archive must not create even part of the folder, because an existing folder
        // would count as ready at the next start.
        EXPECT_EQ(fs::exists(writable() + "appZ"), c.unpacked);
        // The accepted case has no message to look for, and its null pointer must not reach
        // contains().
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // The archive is deleted whether it was unpacked or refused.
        EXPECT_FALSE(fs::exists(path));
        // Takes away what the accepted case unpacked, so that whatever remains can only be a
        // leftover of the unpacker, and the next case starts from an empty folder.
        fs::remove_all(writable() + "appZ");
        EXPECT_TRUE(tree(writable()).empty()) << "no staging folder is left";
    }
}

TEST(ZipTools, SafeNamesAndWriteToLocal) {
    struct Case {
        std::string name;
        bool safe;
    };
    // The last name is built with an explicit length: from the bare literal the string would stop
    // at the zero byte and become \"a\", which is safe. A trailing slash is allowed because folder
    // entries carry one.
    const Case cases[] = {
        {"app/index.csb", true},
        {"app/", true},
        {"a", true},
        {"", false},
        {"/abs", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"a..b", false},
        {"a\\b", false},
        {"C:/x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipTools::isSafeName(c.name), c.safe) << c.name;

    TempDir dir;
    const char bytes[] = "abcdef";
    // The amount written is the product of the last two arguments: 3 times 2 gives all six
    // letters, without the terminating zero.
    EXPECT_TRUE(ZipTools::getInstance()->writeToLocal(dir.path() + "f", bytes, 3, 2));
    EXPECT_EQ(readFile(dir.path() + "f"), "abcdef");
    // Two bytes over an older file of six: the result must be \"ab\", not \"abcdef\" with its
    // start rewritten.
    EXPECT_TRUE(ZipTools::getInstance()->writeToLocal(dir.path() + "f", bytes, 2, 1));
    EXPECT_EQ(readFile(dir.path() + "f"), "ab") << "an older file is replaced";
    // Parent folders are not created; a missing one makes the write fail.
    EXPECT_FALSE(ZipTools::getInstance()->writeToLocal(dir.path() + "no/such/f", bytes, 1, 1));
}

// Uses the Director's step as the only driver. Calling settle() here would hand the archive over
// by itself and hide a Director that forgot to.
TEST_F(Feed, TheDirectorsFrameStepMarksFinishedEntriesReady) {
    _server.setReply(
        kFeed, {200, "[" + element("https://store.test/d", _server.url("/d.zip"), "appD") + "]"});
    _server.setReply("/d.zip", {200, archive("appD")});
    GGBridge::initADsForZy();
    engine::Director* director = engine::Director::getInstance();
    // The list stays empty until the feed has been answered, so emptiness is tested before the
    // first entry is read.
    EXPECT_TRUE(
        pumpUntil([] { return !GGBridge::BlockLinker.empty() && GGBridge::BlockLinker[0].ready; },
                  [director] { director->step(1.0f / 60); }))
        << "no one but the Director's frames handed the finished archive over";
    // The Director is a process-wide singleton, so the one stepped here must not carry over into
    // the next test.
    engine::Director::destroyInstance();
}

TEST_F(Feed, ImageNamesThatCouldLeaveTheWritableFolderAreRefused) {
    fs::create_directories(_dir.path() + "elsewhere");
    fs::create_directories(writable());
    // The name \"linked\" is harmless as text and leads to an existing folder; only the check for
    // a symbolic link can refuse it.
    fs::create_directory_symlink(_dir.path() + "elsewhere", writable() + "linked");
    const std::string names[] = {"/abs", "..", "../up", "a..b",   "a\\\\b",
                                 "a/b",  ".",  "",      "linked", "app\\u0000x"};
    std::string feed = "[";
    for (const std::string& name : names)
        feed += element("https://store.test/n", _server.url("/n.zip"), name) + ",";
    // Every element was followed by a comma; the last comma becomes the closing bracket.
    feed.back() = ']';
    _server.setReply(kFeed, {200, feed});
    engine::LogCapture log;
    GGBridge::initADsForZy();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(GGBridge::BlockLinker.empty());
    // Exactly one refusal for each name, so none of them slips through under another message.
    EXPECT_EQ(log.count("refused: unsafe path"), int(std::size(names)));
    EXPECT_EQ(_server.requestCount("/n.zip"), 0);
    EXPECT_TRUE(tree(_dir.path() + "elsewhere").empty());
}

// Picks sixty times with fixed seeds, so the result is repeatable, and collects which links came
// up.
TEST(BlockLinkerPick, EveryReadyEntryIsChosenAndNoOther) {
    for (int ready : {2, 3}) {
        GGBridge::BlockLinker.clear();
        for (int i = 0; i < ready; ++i)
            GGBridge::BlockLinker.push_back({"l" + std::to_string(i), "", "", true});
        // The waiting entry sits at index 1, among the ready ones. A pick that counted the ready
        // entries but indexed the whole list would then return it, or never reach the last ready
        // entry.
        GGBridge::BlockLinker.insert(GGBridge::BlockLinker.begin() + 1, {"waiting", "", "", false});
        std::map<std::string, int> seen;
        for (long seed = 1; seed <= 60; ++seed) {
            pro::Math::setSeed(seed);
            const BlockLink* pick = GGBridge::pickReadyLink();
            ASSERT_TRUE(pick);
            ++seen[pick->link];
        }
        // The map has one key per distinct link, so its size equals the number of ready entries
        // only if each was picked at least once.
        EXPECT_EQ(seen.size(), size_t(ready)) << ready << " ready entries";
        EXPECT_EQ(seen.count("waiting"), 0u) << "an entry that is not ready is never chosen";
    }
    GGBridge::BlockLinker.clear();
    EXPECT_EQ(GGBridge::pickReadyLink(), nullptr);
}

// The crafted pictures (tools/testfiles/pictures.py) as the picture of a promotion package:
// the feed names a package per picture, each is downloaded, unpacked and built as the result
// dialogs build it. Each picture that is not sound is refused with one line naming it, and
// none takes its declared memory (a 70-byte BMP once asked for 10.5 GB).
TEST_F(Feed, PackagesWithCraftedPicturesShowNoneOfThemAndTakeNoMemory) {
    // Each PNG's base name serves as image name, package folder and part of the download path,
    // which ties a log line to its picture.
    const std::string pictures = std::string(GEMLORE_TEST_DIR) + "/engine/fixtures/pictures/";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pictures))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().stem().string());
    // Guards against an empty or misplaced fixture folder, with which the loops below would pass
    // without testing anything.
    ASSERT_GE(names.size(), 20u);
    std::string feed;
    for (const std::string& name : names) {
        feed += std::string(feed.empty() ? "[" : ",") +
                element("https://store.test/" + name, _server.url("/" + name + ".zip"), name);
        // The picture is referred to by the path that starts with the package's folder, and the
        // log counts below look for that same path.
        const std::string layout =
            R"({"format":"gemlore-layout","version":1,"root":{"type":"Node","children":[
              {"type":"Node","name":"rootNode","size":[200,100],"children":[
                {"type":"ImageView","name":"pic","image":")" +
            name + R"(/pic.png"}]}]}})";
        _server.setReply("/" + name + ".zip",
                         {200, ZipBuilder()
                                   .folder(name + "/")
                                   .file(name + "/index.csb", layout)
                                   .file(name + "/pic.png", readFile(pictures + name + ".png"))
                                   .str()});
    }
    _server.setReply(kFeed, {200, feed + "]"});
    GGBridge::initADsForZy();
    ASSERT_TRUE(settle());
    ASSERT_EQ(GGBridge::BlockLinker.size(), names.size());

    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    pro::ScaledLayer::initValues(engine::Size(720, 1280), engine::Size(720, 1280));
    // Taken after downloading and unpacking, so the limit below covers only building and decoding.
    // The figure is a peak, so memory that was claimed briefly and freed again still counts.
    const long memoryBefore = peakResidentMegabytes();
    engine::LogCapture log;
    for (const BlockLink& link : GGBridge::BlockLinker) {
        SCOPED_TRACE(link.imageName);
        ASSERT_TRUE(link.ready);
        EXPECT_NE(CsbButton::createWithCsb(link.imageName.c_str(), engine::Size(100, 50)), nullptr)
            << "the package is shown; only its picture is left out";
    }
    // Pictures may be decoded later than the button is created, so without this call some refusals
    // would not have been logged yet.
    engine::TextureCache::getInstance()->decodeAllDeferred();  // what the first frame draws
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Fixtures whose name starts with \"ok-\" are the sound ones and must log nothing; any
        // other must give exactly one line.
        const bool sound = name.rfind("ok-", 0) == 0;
        EXPECT_EQ(log.count(name + "/pic.png: "), sound ? 0 : 1);
    }
    EXPECT_LT(peakResidentMegabytes() - memoryBefore, 200);
    // Takes down the Director with its running scene first, then the layout and texture caches and
    // the scale values, so that no later test finds these packages cached.
    engine::Director::destroyInstance();
    engine::LayoutLoader::purgeCache();
    engine::TextureCache::destroyInstance();
    pro::ScaledLayer::resetValues();
}
