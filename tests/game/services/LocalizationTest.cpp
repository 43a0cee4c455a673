#include "game/services/Localization.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/StoreFixture.h"

using pro::ILocalized;
using pro::Localization;

namespace {

class LocalizationTest : public StoreFixture {
protected:
    void TearDown() override {
        delete Localization::peekInstance();
        StoreFixture::TearDown();
    }
    void writeTables(const std::string& english, const std::string& chinese) {
        writeAsset("texts/English.txt", english);
        writeAsset("texts/Chinese.txt", chinese);
    }
};

// Records the order in which the registry calls its objects.
struct Recorder : ILocalized {
    Recorder(std::vector<int>& calls, int id) : calls(calls), id(id) {}
    void onLanguageChanged() override { calls.push_back(id); }
    std::vector<int>& calls;
    int id;
};

// The keys of a table file, read with the table's own rules (first "=", trailing blanks).
std::set<std::string> tableKeys(const char* file) {
    std::set<std::string> keys;
    std::istringstream in(engine::FileUtils::getInstance()->getStringFromFile(file));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("//", 0) == 0 || line.find('=') == std::string::npos)
            continue;
        std::string key = line.substr(0, line.find('='));
        key.erase(key.find_last_not_of(" \t") + 1);
        keys.insert(key);
    }
    return keys;
}

}  // namespace

TEST_F(LocalizationTest, TableLinesSplitAtTheFirstEqualsSignWithBlanksTrimmedAroundIt) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    l->parseTextData(
        "// header comment = not an entry\n"
        "plain=Play\n"
        "spaced \t=\t  Shop now\n"
        "  lead = kept before the key\n"
        "tail = kept after the value  \n"
        "formula = a=b=c\n"
        "no equals sign here\n"
        "\n"
        "dup = first\n"
        "dup = second\n"
        "empty =\n"
        " // indented = an entry, not a comment\n"
        "last = no line feed");

    const std::map<std::string, std::string> expected = {
        {"plain", "Play"},
        {"spaced", "Shop now"},
        {"  lead", "kept before the key"},
        {"tail", "kept after the value  "},
        {"formula", "a=b=c"},
        {"dup", "second"},
        {"empty", ""},
        {" // indented", "an entry, not a comment"},
        {"last", "no line feed"},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_TRUE(l->hasString(key.c_str())) << "key \"" << key << "\" should be parsed";
        EXPECT_EQ(l->getString(key.c_str()), value) << "for key \"" << key << "\"";
    }
    EXPECT_FALSE(l->hasString("// header comment"));
    EXPECT_FALSE(l->hasString("lead")) << "blanks before a key are part of the key";
    EXPECT_FALSE(l->hasString("no equals sign here"));
}

TEST_F(LocalizationTest, CarriageReturnLineEndsParseLikeLineFeeds) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    l->parseTextData("a = one\r\n// c = x\r\nb = two \r\nc=three\r");
    EXPECT_EQ(l->getString("a"), "one");
    EXPECT_EQ(l->getString("b"), "two ") << "only the carriage return goes, not the blank";
    EXPECT_EQ(l->getString("c"), "three");
    EXPECT_FALSE(l->hasString("// c"));
}

TEST_F(LocalizationTest, UnknownKeyReadsEmptyAndIsRemembered) {
    writeTables("title = Gemlore\n", "");
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("title"), "Gemlore");
    EXPECT_FALSE(l->hasString("nope"));
    EXPECT_EQ(l->getString("nope"), "");
    EXPECT_TRUE(l->hasString("nope"));
    EXPECT_EQ(l->getString(nullptr), "");
}

TEST_F(LocalizationTest, StoredSlotChoosesTheTableAndBadSlotsFallBackToEnglish) {
    struct Case {
        int stored;
        int slot;
        Localization::Language language;
        const char* title;  // "" = no table loaded
    };
    const Case cases[] = {
        {0, 0, Localization::English, "Shop"},  {1, 1, Localization::Chinese, "商店"},
        {2, 2, Localization::English, ""},      {7, 0, Localization::English, "Shop"},
        {-1, 0, Localization::English, "Shop"},
    };
    writeTables("shop = Shop\n", "shop = 商店\n");
    for (const Case& c : cases) {
        store().setIntegerForKey("cur_lang_index", c.stored);
        Localization* l = Localization::getInstance();
        EXPECT_EQ(l->getLanguageIndex(), c.slot) << "stored slot " << c.stored;
        EXPECT_EQ(l->getLanguage(), c.language) << "stored slot " << c.stored;
        EXPECT_EQ(l->getString("shop"), c.title) << "stored slot " << c.stored;
        delete l;
    }
}

TEST_F(LocalizationTest, ChangeLanguageReloadsStoresAndNotifiesOnlyOnARealChange) {
    writeTables("shop = Shop\nplay = Play\n", "shop = 商店\n");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    Recorder r(calls, 1);

    EXPECT_TRUE(l->changeLanguage(1));
    EXPECT_EQ(l->getString("shop"), "商店");
    EXPECT_EQ(l->getString("play"), "Play") << "entries the new table lacks stay";
    EXPECT_EQ(l->getLanguage(), Localization::Chinese);
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_FALSE(store().hasPendingChanges()) << "the choice is flushed";
    reopenStore();
    EXPECT_EQ(store().getIntegerForKey("cur_lang_index", -1), 1);

    EXPECT_FALSE(l->changeLanguage(1)) << "the current slot is no change";
    EXPECT_FALSE(l->changeLanguage(Localization::Chinese));
    EXPECT_FALSE(l->changeLanguage(2)) << "slot 2 cannot be chosen";
    EXPECT_FALSE(l->changeLanguage(-1));
    EXPECT_FALSE(l->changeLanguage(static_cast<Localization::Language>(5)));
    EXPECT_EQ(calls, std::vector<int>{1});

    EXPECT_TRUE(l->changeLanguage(Localization::English));
    EXPECT_EQ(l->getString("shop"), "Shop");
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
}

TEST_F(LocalizationTest, RegistryKeepsOrderIgnoresDuplicatesAndForgetsDestroyedObjects) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    auto a = std::make_unique<Recorder>(calls, 1);
    auto b = std::make_unique<Recorder>(calls, 2);
    auto c = std::make_unique<Recorder>(calls, 3);
    l->registerLocalized(b.get());  // already there: no second entry
    l->registerLocalized(nullptr);
    EXPECT_EQ(l->getRegistered().count, 3);

    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    calls.clear();
    b.reset();
    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "a destroyed object is never called";

    calls.clear();
    l->unregisterLocalized(a.get());
    l->unregisterLocalized(a.get());  // not there any more: ignored
    auto d = std::make_unique<Recorder>(calls, 4);
    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{3, 4}));
}

TEST_F(LocalizationTest, AnObjectDestroyedByAnEarlierRedrawIsSkipped) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    std::unique_ptr<Recorder> victim;
    struct Killer : ILocalized {
        std::unique_ptr<Recorder>* target;
        void onLanguageChanged() override { target->reset(); }
    } killer;
    killer.target = &victim;
    victim = std::make_unique<Recorder>(calls, 9);
    l->onLanguageChanged();
    EXPECT_TRUE(calls.empty());
}

TEST_F(LocalizationTest, FirstLocalizedObjectCreatesTheSingleton) {
    writeTables("a = b\n", "");
    ASSERT_EQ(Localization::peekInstance(), nullptr);
    std::vector<int> calls;
    Recorder r(calls, 1);
    ASSERT_NE(Localization::peekInstance(), nullptr);
    EXPECT_EQ(Localization::peekInstance()->getString("a"), "b");
}

TEST_F(LocalizationTest, MissingTableLeavesTheTableEmptyWithOneLogLine) {
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("shop"), "");
    EXPECT_EQ(log.count("texts/English.txt"), 1);
}

TEST_F(LocalizationTest, InvalidUtf8IsReplacedAndReportedOnce) {
    // A stray continuation byte, a truncated sequence, an overlong form and a surrogate.
    writeTables("ok = fine\nbad = a\x80z\ncut = \xE5\x95\nlong = \xC0\xAF\nsur = \xED\xA0\x80\n",
                "");
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("ok"), "fine");
    EXPECT_EQ(l->getString("bad"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(l->getString("cut"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(l->getString("long"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(l->getString("sur"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    ASSERT_EQ(log.count("texts/English.txt"), 1);
    EXPECT_TRUE(log.contains("line 2"));
}

TEST_F(LocalizationTest, NulBytesDoNotCutTheTableShort) {
    writeTables(std::string("a = one\nb = t\0wo\nc = three\n", 27), "");
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("b"), "t\xEF\xBF\xBDwo");
    EXPECT_EQ(l->getString("c"), "three");
    EXPECT_EQ(log.count("texts/English.txt"), 1);
}

TEST_F(LocalizationTest, ByteOrderMarkIsNotPartOfTheFirstKey) {
    writeTables("\xEF\xBB\xBFtitle = Gemlore\n", "");
    EXPECT_EQ(Localization::getInstance()->getString("title"), "Gemlore");
}

TEST_F(LocalizationTest, ShippedTablesTranslateTheSameKeys) {
    useShippedAssets();
    const std::set<std::string> english = tableKeys("texts/English.txt");
    const std::set<std::string> chinese = tableKeys("texts/Chinese.txt");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english, chinese) << "both tables must translate the same keys";

    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("settings_title"), "Settings");
    ASSERT_TRUE(l->changeLanguage(1));
    EXPECT_EQ(l->getString("settings_title"), "设置");
    for (const std::string& key : english)
        EXPECT_FALSE(l->getString(key.c_str()).empty()) << "\"" << key << "\" has no Chinese text";
    EXPECT_TRUE(log.lines().empty()) << "the shipped tables are valid UTF-8";
}

TEST_F(LocalizationTest, CommandLineLanguageIsChosenAndStored) {
    writeTables("shop = Shop\n", "shop = 商店\n");
    Localization* l = Localization::getInstance();
    engine::LogCapture log;
    EXPECT_FALSE(l->selectLanguageByName("fr"));
    EXPECT_EQ(log.count("fr"), 1);
    EXPECT_EQ(l->getLanguageIndex(), 0);
    EXPECT_TRUE(l->selectLanguageByName("zh"));
    EXPECT_EQ(l->getString("shop"), "商店");
    EXPECT_TRUE(l->selectLanguageByName("Chinese")) << "already current: still fine";
    delete l;
    reopenStore();
    EXPECT_EQ(Localization::getInstance()->getLanguage(), Localization::Chinese)
        << "the next run starts in the chosen language";
    EXPECT_TRUE(Localization::getInstance()->selectLanguageByName("en"));
    EXPECT_EQ(Localization::getInstance()->getString("shop"), "Shop");
}

TEST_F(LocalizationTest, LayoutTextsFollowTheLanguage) {
    writeTables("t.title = Settings\nt.ok = Play\nt.inner = Music\n",
                "t.title = 设置\nt.ok = 开始\nt.inner = 音乐\n");
    writeAsset("scene/Inner.csb", R"({"format": "gemlore-layout", "version": 1, "root":
        {"type": "Node", "name": "inner", "children": [
          {"type": "TextBMFont", "name": "lbl_inner", "textKey": "t.inner", "text": "?"}]}})");
    writeAsset("scene/Dlg.csb", R"({"format": "gemlore-layout", "version": 1, "root":
        {"type": "Node", "name": "root", "children": [
          {"type": "Node", "children": [
            {"type": "Text", "name": "lbl_title", "textKey": "t.title", "text": "Title"}]},
          {"type": "Button", "name": "btn_play", "titleKey": "t.ok", "title": "OK"},
          {"type": "Text", "name": "lbl_level", "text": "Level 5"},
          {"type": "Text", "name": "lbl_missing", "textKey": "t.nope", "text": "Keep me"},
          {"type": "Layout", "name": "nested", "file": "scene/Inner.csb"}]}})");
    Localization* l = Localization::getInstance();
    engine::Node* tree = engine::LayoutLoader::createNode("scene/Dlg.csb");
    ASSERT_NE(tree, nullptr);
    auto text = [&](const char* name) {
        return engine::LayoutLoader::findChildRecursive(tree, name);
    };
    auto* title = dynamic_cast<engine::Text*>(text("lbl_title"));
    auto* play = dynamic_cast<engine::Button*>(text("btn_play"));
    auto* level = dynamic_cast<engine::Text*>(text("lbl_level"));
    auto* missing = dynamic_cast<engine::Text*>(text("lbl_missing"));
    auto* inner = dynamic_cast<engine::TextBMFont*>(text("lbl_inner"));
    ASSERT_TRUE(title && play && level && missing && inner);
    EXPECT_EQ(title->getString(), "Settings") << "the loader looks keys up in the table";
    EXPECT_EQ(play->getTitleText(), "Play");
    EXPECT_EQ(inner->getString(), "Music");
    EXPECT_EQ(missing->getString(), "Keep me");

    ASSERT_TRUE(l->changeLanguage(1));
    EXPECT_EQ(l->applyLayoutTexts(tree, "scene/Dlg.csb"), 3);
    EXPECT_EQ(title->getString(), "设置");
    EXPECT_EQ(play->getTitleText(), "开始");
    EXPECT_EQ(inner->getString(), "音乐") << "texts of nested layouts follow too";
    EXPECT_EQ(level->getString(), "Level 5") << "texts without a key are the game's own";
    EXPECT_EQ(missing->getString(), "Keep me");
    EXPECT_EQ(l->applyLayoutTexts(nullptr, "scene/Dlg.csb"), 0);
    EXPECT_EQ(l->applyLayoutTexts(tree, "scene/Absent.csb"), 0);
    engine::LayoutLoader::purgeCache();
}

// The texts of a layout nested a million nodes deep: the loader refuses the file, and so
// does the walk that finds its text nodes again, without recursing through it.
TEST_F(LocalizationTest, LayoutTextsOfAFileNestedAMillionDeepAreNone) {
    writeTables("t.inner = Music\n", "t.inner = 音乐\n");
    std::string layout = R"({"format":"gemlore-layout","version":1,"root":)";
    for (int i = 0; i < 1000000; ++i)
        layout += R"({"type":"Node","name":"n","children":[)";
    layout += R"({"type":"Text","name":"lbl","textKey":"t.inner"})";
    for (int i = 0; i < 1000000; ++i)
        layout += "]}";
    writeAsset("scene/Deep.csb", layout + "}");
    Localization* l = Localization::getInstance();
    EXPECT_EQ(engine::LayoutLoader::createNode("scene/Deep.csb"), nullptr);
    ASSERT_TRUE(l->changeLanguage(1));
    EXPECT_EQ(l->applyLayoutTexts(engine::Node::create(), "scene/Deep.csb"), 0);
    engine::LayoutLoader::purgeCache();
}

TEST_F(LocalizationTest, EveryKeyTheShippedLayoutsNameIsInBothTables) {
    useShippedAssets();
    const std::set<std::string> english = tableKeys("texts/English.txt");
    const std::set<std::string> chinese = tableKeys("texts/Chinese.txt");
    const std::filesystem::path scenes = std::string(GEMLORE_SOURCE_DIR) + "/assets/scene";
    ASSERT_TRUE(std::filesystem::is_directory(scenes)) << "the screen layouts are shipped";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenes)) {
        if (entry.path().extension() != ".csb")
            continue;
        const std::string text =
            engine::FileUtils::getInstance()->getStringFromFile(entry.path().string());
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        ASSERT_FALSE(doc.HasParseError()) << entry.path().filename() << " is not JSON";
        std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& node) {
            if (!node.IsObject())
                return;
            for (const char* member : {"textKey", "titleKey"}) {
                if (!node.HasMember(member) || !node[member].IsString())
                    continue;
                const std::string key = node[member].GetString();
                EXPECT_TRUE(english.count(key)) << entry.path().filename() << " names \"" << key
                                                << "\", which English.txt lacks";
                EXPECT_TRUE(chinese.count(key)) << entry.path().filename() << " names \"" << key
                                                << "\", which Chinese.txt lacks";
                ++checked;
            }
            if (node.HasMember("children") && node["children"].IsArray()) {
                for (const auto& child : node["children"].GetArray())
                    visit(child);
            }
        };
        if (doc.IsObject() && doc.HasMember("root"))
            visit(doc["root"]);
    }
    EXPECT_GT(checked, 0) << "the screen layouts name their texts by key";
}
