// Every asset name the game uses must load from the shipped assets.
//
// The names come from two places: tools/art/asset_names.txt (the list the art generators
// work from: sheets and their frames, layouts with the children and animations the code
// looks up, particle files, fonts, images, sounds) and the game's own name tables
// (piece images, target icons, booster icons, sound files, preloaded sheets, effect
// layouts). Each test collects every problem it finds and fails once with the whole list,
// so one run shows everything the art lacks.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlMixerAudio.h"
#include "engine/render/BMFont.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/CandyKind.h"
#include "game/foundation/Enums.h"
#include "game/foundation/TargetCode.h"
#include "game/services/SoundManager.h"

namespace {

// One line of the name list: a file, and optionally what must be inside it.
struct NameEntry {
    // Looked up through the search path, so it is relative to the assets folder. The same file may
    // stand in many entries, one for each thing expected inside it.
    std::string file;
    std::string kind;  // "", "frame", "child" or "anim"
    // A frame name, a path of node names separated by "/", or an animation name, depending on
    // `kind`; empty when the line holds just a file.
    std::string what;
};

// Entries keep the order of the list and are not merged. An unreadable list is a non-fatal failure
// here and returns no entries; the size check in SetUp then stops the test.
std::vector<NameEntry> readNameList() {
    std::ifstream in(std::string(GEMLORE_SOURCE_DIR) + "/tools/art/asset_names.txt");
    EXPECT_TRUE(in) << "tools/art/asset_names.txt cannot be read";
    std::vector<NameEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed. On a list with Windows line ends the carriage return
        // would otherwise stick to the last name, and an empty line would not look empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // "FILE", or "FILE kind WHAT" where WHAT may hold spaces.
        NameEntry e;
        // For "images/x.plist frame red gem.png" the first space ends the file and the second ends
        // the kind, which leaves "red gem.png" whole. Fields are separated by exactly one space.
        size_t a = line.find(' ');
        e.file = line.substr(0, a);
        if (a != std::string::npos) {
            size_t b = line.find(' ', a + 1);
            // A kind with nothing after it takes the rest of the line and leaves `what` empty.
            e.kind = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
            e.what = b == std::string::npos ? "" : line.substr(b + 1);
        }
        out.push_back(e);
    }
    return out;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool endsWith(const std::string& s, const char* suffix) {
    const std::string x = suffix;
    // The size test must come first: for a shorter string the subtraction would wrap around to a
    // huge position, and compare would throw.
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Each entry brings its own line break in front, so the list can follow a summary directly; no
// entries give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

// The warnings and errors logged while `load` ran, as problems of `file`.
void loadLogged(const std::string& file, std::vector<std::string>& problems,
                const std::function<void()>& load) {
    // The capture must exist before `load` runs. `file` serves only as the label of the problems,
    // and a message logged twice is listed twice.
    engine::LogCapture capture;
    load();
    for (const engine::LogCapture::Line& l : capture.lines()) {
        // The comparison relies on the log levels being ordered by severity.
        if (l.level >= engine::LogLevel::Warn)
            problems.push_back(file + ": logged \"" + l.message + "\"");
    }
}

// The node a list path names: each name is looked for anywhere below the nodes the names
// before it matched ("target1/icon": an "icon" somewhere under a "target1").
engine::Node* findListedPath(engine::Node* root, const std::string& path) {
    // All matches of a name are carried on, not just the first: if two nodes are called "target1"
    // and only the second has an "icon" below it, "target1/icon" is still found. The root itself
    // is never matched by name, and an empty path returns it.
    std::vector<engine::Node*> candidates{root};
    std::stringstream names(path);
    std::string name;
    while (std::getline(names, name, '/')) {
        std::vector<engine::Node*> next;
        // A std::function, because the lambda has to call itself.
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            for (engine::Node* c : n->getChildren()) {
                if (c->getName() == name)
                    next.push_back(c);
                // The walk goes on below a match too, so a node of the same name nested inside it
                // also becomes a candidate.
                walk(c);
            }
        };
        for (engine::Node* c : candidates)
            walk(c);
        if (next.empty())
            return nullptr;
        candidates = next;
    }
    // With several matches this is the first in walk order; the callers only ask whether there is
    // one.
    return candidates.front();
}

// The node a timeline track names, resolved as a timeline running on the root does: by
// direct children, "" being the root.
engine::Node* findTrackPath(engine::Node* root, const std::string& path) {
    // Stricter than findListedPath: "icon" is found here only as a direct child of the root, while
    // the list search would also find it deeper down. An empty path yields no names, so the loop
    // never runs and the root comes back; after a failed step the null check ends the loop.
    engine::Node* n = root;
    std::stringstream names(path);
    std::string name;
    while (n && std::getline(names, name, '/'))
        n = n->getChildByName(name);
    return n;
}

// GoogleTest makes a new fixture object for each test, but the engine's caches are shared by the
// whole process. TearDown therefore empties them, or a sheet or texture loaded by one test could
// hide its absence from the next.
class AssetNames : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the whole list of search paths, so names resolve against the shipped assets and
        // not against a folder set earlier.
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        names = readNameList();
        // An empty or cut list would let the loops over it pass with little checked. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_GT(names.size(), 100u) << "the name list looks truncated";
    }
    // The order goes from users to what they use: pending autoreleased objects first, then layouts
    // and fonts, then sprite frames, then the textures behind them, and the file access last.
    void TearDown() override {
        engine::AutoreleasePool::getInstance().clear();
        engine::LayoutLoader::purgeCache();
        engine::BMFont::purgeCache();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    bool exists(const std::string& file) const {
        return engine::FileUtils::getInstance()->isFileExist(file);
    }
    // Every sheet the game preloads, so layouts find their frames.
    void loadAllSheets() {
        // The results are ignored and no log is captured here; sheets that fail are reported by
        // the sheet test and by the check of kSpriteSheets in the table test.
        for (const char* sheet : SpawnManager::kSpriteSheets)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // The layout loads without a logged problem, and every track of its timeline names a
    // node of the tree and every frame key an image that exists.
    engine::Node* checkLayout(const std::string& file, std::vector<std::string>& problems);
    // Checks the listed layouts under scene/ (screens) or all others, with the children and
    // animations listed for them. Returns the number of layouts checked.
    int checkListedLayouts(bool screens, std::vector<std::string>& problems);

    // Filled anew by SetUp and unfiltered; each test picks its entries by folder, file ending and
    // kind.
    std::vector<NameEntry> names;
};

// A null result means the reason is already in `problems`, so callers just skip the file. A root
// that comes back is no proof of a clean layout, since track and image problems are added without
// giving up on it. The sheets must be loaded before the call, or frame keys would be reported as
// showing unknown images.
engine::Node* AssetNames::checkLayout(const std::string& file, std::vector<std::string>& problems) {
    if (!exists(file)) {
        problems.push_back(file + ": missing");
        return nullptr;
    }
    engine::Node* root = nullptr;
    engine::Timeline* timeline = nullptr;
    // Both loads run under one capture, so warnings from building the tree and from building its
    // timeline end up under the same file name.
    loadLogged(file, problems, [&] {
        root = engine::LayoutLoader::createNode(file);
        timeline = engine::LayoutLoader::createTimeline(file);
    });
    if (!root || !timeline) {
        problems.push_back(file + ": does not load");
        return nullptr;
    }
    // The file is parsed a second time as plain JSON, because the checks below need the node paths
    // and image names as they are written in it.
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(file);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // Each test guards the next, since indexing a member that does not exist is an error in
    // RapidJSON. A layout without a list of tracks has nothing more to check and counts as loaded.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("timeline") ||
        !doc["timeline"].IsObject() || !doc["timeline"].HasMember("tracks") ||
        !doc["timeline"]["tracks"].IsArray())
        return root;
    for (const rapidjson::Value& track : doc["timeline"]["tracks"].GetArray()) {
        // A track without a text "node" is passed over here; whatever the loader itself logged
        // about it is already among the problems.
        if (!track.IsObject() || !track.HasMember("node") || !track["node"].IsString())
            continue;
        const std::string path = track["node"].GetString();
        if (!findTrackPath(root, path))
            problems.push_back(file + ": a track animates \"" + path +
                               "\", which is not in the tree");
        // Only tracks of the "frame" property have values that name images; for the others the
        // node check above is all there is.
        if (!track.HasMember("property") || !track["property"].IsString() ||
            std::string(track["property"].GetString()) != "frame" || !track.HasMember("frames") ||
            !track["frames"].IsArray())
            continue;
        for (const rapidjson::Value& key : track["frames"].GetArray()) {
            if (key.IsObject() && key.HasMember("value") && key["value"].IsString()) {
                const std::string image = key["value"].GetString();
                if (!engine::SpriteFrameCache::getInstance()->findFrame(image))
                    problems.push_back(file + ": a frame key shows \"" + image +
                                       "\", which is no frame or image");
            }
        }
    }
    return root;
}

// Entries for one file share a single tree and timeline, so each layout is built and checked once
// however many children and animations are listed for it. The returned count includes layouts that
// failed to load.
int AssetNames::checkListedLayouts(bool screens, std::vector<std::string>& problems) {
    std::map<std::string, engine::Node*> roots;
    std::map<std::string, engine::Timeline*> timelines;
    for (const NameEntry& e : names) {
        // The comparison keeps a layout when its place agrees with `screens`: a file under scene/
        // passes with true and is skipped with false, and the reverse holds elsewhere.
        if (!endsWith(e.file, ".csb") || startsWith(e.file, "scene/") != screens)
            continue;
        if (!roots.count(e.file)) {
            engine::Node* root = checkLayout(e.file, problems);
            // A failed layout is stored as null, so its later entries find it in the map and do
            // not report the same failure again.
            roots[e.file] = root;
            // checkLayout returns only the root, so the timeline is created once more. It also
            // refuses a layout without a timeline, which is why the animation check below uses the
            // pointer without testing it.
            timelines[e.file] = root ? engine::LayoutLoader::createTimeline(e.file) : nullptr;
        }
        engine::Node* root = roots[e.file];
        if (!root)
            continue;
        if (e.kind == "child" && !findListedPath(root, e.what))
            problems.push_back(e.file + ": no child \"" + e.what + "\"");
        if (e.kind == "anim" && !timelines[e.file]->isAnimationInfoExists(e.what))
            problems.push_back(e.file + ": no animation \"" + e.what + "\"");
    }
    return static_cast<int>(roots.size());
}

}  // namespace

TEST_F(AssetNames, EverySheetLoadsAndHoldsItsListedFrames) {
    std::map<std::string, std::vector<std::string>> framesOf;  // sheet -> frames, in list order
    for (const NameEntry& e : names) {
        if (endsWith(e.file, ".plist") && startsWith(e.file, "images/")) {
            // The bare subscript creates the entry, so a sheet listed without frames is still
            // loaded below.
            framesOf[e.file];
            if (e.kind == "frame")
                framesOf[e.file].push_back(e.what);
        }
    }
    // Adds the sheets the list lacks and leaves the frames already collected for the others as
    // they are.
    for (const char* sheet : SpawnManager::kSpriteSheets)
        framesOf[sheet];
    // The map is the union of both sources. With 17 sheets in each, a new one on just one side
    // makes 18 and stops the test; adding a sheet to both means changing this number.
    ASSERT_EQ(framesOf.size(), 17u) << "the game preloads 17 sheets, and the list names them all";

    // One sheet at a time, so that a frame counts only for the sheet the list puts it in.
    std::vector<std::string> problems;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const auto& [sheet, frames] : framesOf) {
        bool loaded = false;
        const std::string& file = sheet;  // clang 14 lambdas cannot capture structured bindings
        loadLogged(sheet, problems, [&] { loaded = cache->addSpriteFramesWithFile(file); });
        if (!loaded) {
            problems.push_back(sheet + ": does not load");
            // Without the sheet each of its frames would be reported as well and bury the real
            // cause.
            continue;
        }
        for (const std::string& frame : frames) {
            if (!cache->getSpriteFrameByName(frame))
                problems.push_back(sheet + ": no frame \"" + frame + "\"");
            // Being in the sheet is not enough: every listed frame must also exist as an image
            // file of its own, under the same name.
            if (!exists(frame))
                problems.push_back(sheet + ": no image file for its frame \"" + frame + "\"");
        }
        cache->removeSpriteFramesFromFile(sheet);
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " sheet problem(s):" << joined(problems);
}

TEST_F(AssetNames, EveryPieceAndEffectLayoutHasItsListedChildrenAndAnimations) {
    loadAllSheets();
    std::vector<std::string> problems;
    const int layouts = checkListedLayouts(false, problems);
    // A lower bound, so that a filter or list that matches almost nothing cannot pass as free of
    // problems.
    EXPECT_GT(layouts, 60) << "the piece and effect layouts are listed";
    EXPECT_TRUE(problems.empty()) << problems.size() << " layout problem(s):" << joined(problems);
}

TEST_F(AssetNames, EveryScreenLayoutHasItsListedChildrenAndAnimations) {
    loadAllSheets();
    std::vector<std::string> problems;
    const int screens = checkListedLayouts(true, problems);
    EXPECT_GT(screens, 0) << "the screen and dialog layouts are listed";
    EXPECT_TRUE(problems.empty()) << problems.size()
                                  << " screen layout problem(s):" << joined(problems);
}

// For loaders that return an object, both signs of failure count: what was logged and a null
// result. A particle file with a missing texture, for instance, logs that it draws plain squares,
// which the result alone might not show.
TEST_F(AssetNames, EveryParticleFileFontAndImageLoads) {
    std::vector<std::string> problems;
    int checked = 0;
    for (const NameEntry& e : names) {
        // Entries with a kind name something inside a sheet or layout, and the tests for those
        // check them.
        if (!e.kind.empty())
            continue;
        const std::string& f = e.file;
        // The folder decides what a .plist is: under effects/ a particle file, under images/ a
        // sprite sheet, which the sheet test covers.
        const bool particle = startsWith(f, "effects/") && endsWith(f, ".plist");
        const bool image = endsWith(f, ".png");
        const bool bmfont = endsWith(f, ".fnt");
        const bool ttf = endsWith(f, ".ttf");
        const bool text = endsWith(f, ".txt");
        if (!particle && !image && !bmfont && !ttf && !text)
            continue;
        // Counted before the file is looked for, so the lower bound at the end measures the list
        // and not the state of the art.
        ++checked;
        if (!exists(f)) {
            problems.push_back(f + ": missing");
            continue;
        }
        if (particle) {
            engine::ParticleSystem* p = nullptr;
            loadLogged(f, problems, [&] { p = engine::ParticleSystem::create(f); });
            if (!p)
                problems.push_back(f + ": does not load");
        } else if (image) {
            engine::Texture2D* t = nullptr;
            loadLogged(f, problems, [&] { t = engine::TextureCache::getInstance()->addImage(f); });
            if (!t)
                problems.push_back(f + ": does not decode");
        } else if (bmfont) {
            const engine::BMFontConfig* font = nullptr;
            loadLogged(f, problems, [&] { font = engine::BMFont::get(f); });
            if (!font) {
                problems.push_back(f + ": does not parse");
                continue;
            }
            for (const std::string& page : font->pages) {
                // Loaded outside loadLogged, so a bad page is reported once, with the font that
                // asks for it.
                if (!engine::TextureCache::getInstance()->addImage(page))
                    problems.push_back(f + ": its page " + page + " does not load");
            }
            // Level numbers, counters and scores ("12,345") are written with these.
            for (uint32_t c = 32; c < 127; ++c) {
                // The loop covers printable ASCII, 32 (space) to 126. It stops at the first gap,
                // so a font with no letters at all adds one problem instead of 95.
                if (!font->glyph(c)) {
                    problems.push_back(f + ": no glyph for '" + std::string(1, char(c)) + "'");
                    break;
                }
            }
        } else if (ttf) {
            engine::Label* label = nullptr;
            loadLogged(f, problems,
                       [&] { label = engine::Label::createWithTTF("Gemlore 123", f, 30); });
            // A label can exist and still be empty, so its width is checked too: a font that
            // yields no glyphs for the sample text would give nothing to measure.
            if (!label || label->getContentSize().width <= 0)
                problems.push_back(f + ": draws no text");
        } else if (engine::FileUtils::getInstance()->getStringFromFile(f).empty()) {
            problems.push_back(f + ": empty");
        }
    }
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << joined(problems);
}

TEST_F(AssetNames, EverySoundDecodes) {
    // A set, because most names may stand both in the list and in the game's tables, and each
    // should be decoded once.
    std::set<std::string> sounds;
    for (const NameEntry& e : names) {
        if (endsWith(e.file, ".mp3") || endsWith(e.file, ".ogg"))
            sounds.insert(e.file);
    }
    // Kept apart from `sounds` because membership decides below whether a file is also opened as
    // music.
    std::set<std::string> music(std::begin(pro::SoundManager::szMusicFiles),
                                std::end(pro::SoundManager::szMusicFiles));
    sounds.insert(music.begin(), music.end());
    sounds.insert(std::begin(pro::SoundManager::szEffectFiles),
                  std::end(pro::SoundManager::szEffectFiles));

    std::string error;
    std::unique_ptr<engine::SdlMixerAudio> mixer = engine::SdlMixerAudio::open(&error);
    // Fatal, since without a mixer no file can be decoded.
    ASSERT_TRUE(mixer) << "SDL2_mixer did not open on the dummy driver: " << error;
    std::vector<std::string> problems;
    for (const std::string& s : sounds) {
        // The mixer is given the resolved path, while the problems name the file as the list and
        // the tables do.
        const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(s);
        if (path.empty() || !exists(s)) {
            problems.push_back(s + ": missing");
            continue;
        }
        // An effect is decoded whole; music is streamed, so it is opened as music too.
        bool ok = true;
        loadLogged(s, problems, [&] {
            // A file outside `music` needs only the first call, because the middle test is then
            // true and ends the condition. A music track has to pass both.
            ok = mixer->preloadEffect(path) && (!music.count(s) || mixer->preloadMusic(path));
        });
        if (!ok)
            problems.push_back(s + ": does not decode");
        // Drops the decoded sound before the next one is loaded, so the whole set is not held in
        // memory at once.
        mixer->unloadEffect(path);
    }
    // Counts distinct names, missing files included. A sound that is listed but in neither table
    // raises the number just as a new table entry does.
    EXPECT_EQ(sounds.size(), 48u) << "2 music tracks and 46 effects";
    EXPECT_TRUE(problems.empty()) << problems.size() << " sound problem(s):" << joined(problems);
}

// The names the game's tables hold, checked against the shipped art and against the list
// (so the list the art tools work from never falls behind the code).
TEST_F(AssetNames, TheGameTablesNameOnlyShippedArt) {
    // Must come first: the frame lookups, the images in layout timelines and the loaded-sheet
    // check all depend on it.
    loadAllSheets();
    std::set<std::string> listedFiles;
    std::set<std::string> listedFrames;
    for (const NameEntry& e : names) {
        listedFiles.insert(e.file);
        // Frames of all sheets go into one set: here it matters that a name is listed, not under
        // which sheet.
        if (e.kind == "frame")
            listedFrames.insert(e.what);
    }
    std::vector<std::string> problems;
    std::set<std::string> seen;  // a file several entries share is checked once
    auto frame = [&](const std::string& table, const std::string& name) {
        // At most one problem per name: one that cannot be found is not also reported as unlisted.
        if (!engine::SpriteFrameCache::getInstance()->findFrame(name))
            problems.push_back(table + ": \"" + name + "\" is no frame or image");
        else if (!listedFrames.count(name))
            problems.push_back(table + ": \"" + name + "\" is not in tools/art/asset_names.txt");
    };
    auto layout = [&](const std::string& table, const std::string& file,
                      const std::vector<std::string>& children,
                      const std::vector<std::string>& animations) {
        // The first call for a file decides which children and animations are checked. Pieces come
        // before effects, so a layout in both tables gets the stricter checks of a piece.
        if (!seen.insert(file).second)
            return;
        if (!listedFiles.count(file))
            problems.push_back(table + ": " + file + " is not in tools/art/asset_names.txt");
        engine::Node* root = checkLayout(file, problems);
        if (!root)
            return;
        for (const std::string& c : children) {
            if (!findListedPath(root, c))
                problems.push_back(table + ": " + file + " has no child \"" + c + "\"");
        }
        // Not null here, because checkLayout has already refused layouts without a timeline.
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(file);
        for (const std::string& a : animations) {
            if (!timeline->isAnimationInfoExists(a))
                problems.push_back(table + ": " + file + " has no animation \"" + a + "\"");
        }
    };

    // Piece images: "%d" is the colour, 1 to 7. Layout pieces detach their "body" and
    // rest in "normal"; the movable ones (types 1 to 8) loop "fire" while a hypercube's
    // beam hits them; butterflies play their urgency animations, "climbup" and "explode".
    for (int t = 1; t < kCandyTypeCount; ++t) {
        const std::string pattern = szCandySpriteNames[t];
        const bool coloured = pattern.find("%d") != std::string::npos;
        // A pattern with "%d" runs for colours 1 to 7; one without runs a single time with 0.
        for (int c = coloured ? 1 : 0; c <= (coloured ? 7 : 0); ++c) {
            char name[96];
            // The table entry is itself the format string, so it may hold one "%d" and no other
            // conversion. For a name without it the extra argument is ignored, and a name over 95
            // characters would be cut and then reported as not found.
            std::snprintf(name, sizeof name, pattern.c_str(), c);
            const std::string table = "szCandySpriteNames[" + std::to_string(t) + "]";
            // The same table mixes plain images and layouts; only the ending tells them apart.
            if (!endsWith(name, ".csb")) {
                frame(table, name);
                continue;
            }
            std::vector<std::string> animations{"normal"};
            // Relies on the numbering of CandyType: the movable types must stay at or below
            // Darksphere.
            if (t <= toInt(CandyType::Darksphere))
                animations.push_back("fire");
            if (t == toInt(CandyType::Butterfly)) {
                animations.insert(animations.end(), std::begin(gButterflyAnimNames),
                                  std::end(gButterflyAnimNames));
                animations.insert(animations.end(), {"climbup", "explode"});
            } else if (t == toInt(CandyType::Gold)) {
                animations.insert(animations.end(), {"to_lead", "to_gold"});
            }
            layout(table, name, {"body"}, animations);
        }
    }
    // Code 0 is skipped. Both tables are indexed by the same code, so a new target needs an entry
    // in each.
    for (int code = 1; code < kTargetCodeCount; ++code) {
        frame("gTargetSpriteFrameNames[" + std::to_string(code) + "]",
              gTargetSpriteFrameNames[code]);
        frame("gInGameTargetSpriteFrameNames[" + std::to_string(code) + "]",
              gInGameTargetSpriteFrameNames[code]);
    }
    // The bound is written out, so it has to grow together with bnSpriteNames or new entries go
    // unchecked.
    for (int i = 0; i < 5; ++i)
        frame("bnSpriteNames[" + std::to_string(i) + "]", bnSpriteNames[i]);

    for (const char* sheet : SpawnManager::kSpriteSheets) {
        if (!engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet))
            problems.push_back(std::string("SpawnManager::kSpriteSheets: ") + sheet +
                               " does not load");
        if (!listedFiles.count(sheet))
            problems.push_back(std::string("SpawnManager::kSpriteSheets: ") + sheet +
                               " is not in tools/art/asset_names.txt");
    }
    // Every effect id a dying piece can ask for has a layout, and every layout loads.
    std::set<int> ids(std::begin(gExplosionAnimEffectIds), std::end(gExplosionAnimEffectIds));
    // The two tables are merged because an effect counts as needed when either of them names it.
    ids.insert(std::begin(gDefaultExplosionEffectIds), std::end(gDefaultExplosionEffectIds));
    for (int id = 1; id < SpawnManager::kEffectIds; ++id) {
        const std::string file = SpawnManager::kEffectFiles[id];
        const std::string table = "SpawnManager::kEffectFiles[" + std::to_string(id) + "]";
        if (file.empty()) {
            // An empty file name is allowed for an effect id that neither explosion table uses;
            // for the others it means a dying piece would have nothing to show.
            if (ids.count(id))
                problems.push_back(table + ": effect " + std::to_string(id) +
                                   " is shown by dying pieces but has no layout");
            continue;
        }
        // No children or animations are asked for here, so an effect layout only has to load, with
        // its tracks and frame keys resolving.
        layout(table, file, {}, {});
    }
    for (const char* s : pro::SoundManager::szEffectFiles) {
        // Only the listing is checked here; that the file exists and decodes is the job of
        // EverySoundDecodes, which reads the same tables.
        if (!listedFiles.count(s))
            problems.push_back(std::string("SoundManager::szEffectFiles: ") + s +
                               " is not in tools/art/asset_names.txt");
    }
    for (const char* s : pro::SoundManager::szMusicFiles) {
        if (!listedFiles.count(s))
            problems.push_back(std::string("SoundManager::szMusicFiles: ") + s +
                               " is not in tools/art/asset_names.txt");
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " name(s) the code uses and the art lacks:"
                                  << joined(problems);
}
