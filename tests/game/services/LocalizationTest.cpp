/*
 * Checks the text tables and everything that depends on the chosen language: parsing, finding
 * tables by their header, choosing and storing a language, plural rules, notifying objects and
 * translating layouts. Most tests write small tables first and then call getInstance(), because
 * the singleton looks for tables and picks its language when it is created. Deleting it and asking
 * again stands for a new run of the game. Lookups fall back from the current table to the English
 * one. Two tests read the shipped assets and keep tables and layouts in step.
 */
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

constexpr const char* kEnglishHeader =
    "language.code = en\nlanguage.name = English\nlanguage.plural = n != 1\n";
// A constant rule of 0 gives this language a single plural form for all numbers.
constexpr const char* kChineseHeader =
    "language.code = zh\nlanguage.name = 简体中文\nlanguage.plural = 0\n";

class LocalizationTest : public StoreFixture {
protected:
    // Emptying the preferred languages keeps the machine's own locale out of the result. With
    // nothing stored either, the tests start in English.
    void SetUp() override {
        StoreFixture::SetUp();
        Localization::setPreferredLanguages({});
    }
    void TearDown() override {
        // Deleting null is harmless when a test created no instance. The destructor also forgets
        // the singleton, since tests delete it and then get a new one from getInstance().
        delete Localization::peekInstance();
        Localization::setPreferredLanguages({});
        StoreFixture::TearDown();
    }
    // The two tables, each after its language header.
    void writeTables(const std::string& english, const std::string& chinese) {
        writeAsset("texts/English.txt", kEnglishHeader + english);
        writeAsset("texts/Chinese.txt", kChineseHeader + chinese);
    }
};

// Records the order in which the registry calls its objects.
struct Recorder : ILocalized {
    // Nothing is registered here by hand: the ILocalized base adds the object when it is built and
    // removes it when it is destroyed.
    Recorder(std::vector<int>& calls, int id) : calls(calls), id(id) {}
    void onLanguageChanged() override { calls.push_back(id); }
    // Shared by several recorders so that the order between them shows. The vector has to outlive
    // them all.
    std::vector<int>& calls;
    int id;
};

// The text keys of a table file, read with the table's own rules (first "=", trailing
// blanks), plural forms ("key[1]") under their key and the header's "language.*" left out.
std::set<std::string> tableKeys(const std::string& file) {
    std::set<std::string> keys;
    std::istringstream in(engine::FileUtils::getInstance()->getStringFromFile(file));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("//", 0) == 0 || line.find('=') == std::string::npos)
            continue;
        std::string key = line.substr(0, line.find('='));
        // For a key made of blanks the search returns npos, and npos + 1 wraps to 0, so the whole
        // key is erased.
        key.erase(key.find_last_not_of(" \t") + 1);
        if (key.rfind("language.", 0) == 0)
            continue;
        // "hours[0]" and "hours[1]" both become "hours", so languages with different numbers of
        // forms can be compared. Without a bracket, npos keeps the whole key.
        keys.insert(key.substr(0, key.find('[')));
    }
    return keys;
}

}  // namespace

TEST_F(LocalizationTest, TableLinesSplitAtTheFirstEqualsSignWithBlanksTrimmedAroundIt) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    // Parses straight into the running instance, whose tables hold no entries of their own. Blanks
    // count in some places and not in others: they are dropped before the "=" and at the start of
    // the value, but kept before the key and at the end of the value.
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
        // hasString has to come first, because getString remembers a key it does not know and
        // would make this check pass by itself.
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
    // The last line ends in a carriage return without a line feed, and that one has to go as well.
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
    // The failed lookup just above added the key, so hasString does not tell whether a table
    // really has it once getString has been called.
    EXPECT_TRUE(l->hasString("nope"));
    EXPECT_EQ(l->getString(nullptr), "");
}

TEST_F(LocalizationTest, TheStoredChoiceWinsOverTheSystemsLanguagesThenEnglish) {
    struct Case {
        const char* stored;               // "language", or null
        // -9 stands for no old save because -1 is itself one of the bad slots tested.
        int oldSlot;                      // "cur_lang_index" of older saves, or -9 for none
        std::vector<std::string> system;  // the system's preferred languages
        const char* language;
        const char* title;
        int warnings;
    };
    // Slot 1 of old saves is Chinese, and slots 0 and 2 read as English. A slot outside the known
    // ones gives English with a warning, even on a system set to Chinese, whereas an unknown
    // stored code falls through to the system's languages. In the "zh_TW" row the French entry has
    // no table, so the second one decides.
    const Case cases[] = {
        {"zh", -9, {"en_US"}, "zh", "商店", 0},
        {"en", -9, {"zh_CN"}, "en", "Shop", 0},
        {"fr", -9, {"zh_CN"}, "zh", "商店", 1},  // a language whose table went away
        {nullptr, 1, {"en_US"}, "zh", "商店", 0},
        {nullptr, 0, {"zh_CN"}, "en", "Shop", 0},
        {nullptr, 2, {}, "en", "Shop", 0},
        {nullptr, 7, {"zh"}, "en", "Shop", 1},
        {nullptr, -1, {}, "en", "Shop", 1},
        {nullptr, -9, {"zh_CN"}, "zh", "商店", 0},
        {nullptr, -9, {"fr_FR", "zh_TW", "en"}, "zh", "商店", 0},
        {nullptr, -9, {"de", "fr"}, "en", "Shop", 0},
        {nullptr, -9, {}, "en", "Shop", 0},
    };
    writeTables("shop = Shop\n", "shop = 商店\n");
    for (const Case& c : cases) {
        // All rows share one store, so both keys are removed before a row sets its own.
        store().deleteValueForKey(Localization::kLanguageKey);
        store().deleteValueForKey(Localization::kOldSlotKey);
        if (c.stored)
            store().setStringForKey(Localization::kLanguageKey, c.stored);
        if (c.oldSlot != -9)
            store().setIntegerForKey(Localization::kOldSlotKey, c.oldSlot);
        Localization::setPreferredLanguages(c.system);
        // Capturing starts before the instance exists, as the choice is made and any warning
        // logged during creation.
        engine::LogCapture log;
        Localization* l = Localization::getInstance();
        const std::string what = std::string("stored ") + (c.stored ? c.stored : "-") +
                                 ", old slot " + std::to_string(c.oldSlot);
        EXPECT_EQ(l->getLanguageCode(), c.language) << what;
        EXPECT_EQ(l->getString("shop"), c.title) << what;
        EXPECT_EQ(int(log.lines().size()), c.warnings) << what;
        // The next row needs a fresh choice, which is made only when a new instance is created.
        delete l;
    }
    store().deleteValueForKey(Localization::kLanguageKey);
    Localization::setPreferredLanguages({"zh_CN"});
    Localization::getInstance();
    EXPECT_FALSE(store().hasKey(Localization::kLanguageKey))
        << "what the system chose is not stored: a later change of the system is followed";
}

TEST_F(LocalizationTest, LocalesAndNamesFindTheirTable) {
    writeTables("", "");
    writeAsset("texts/Portugues.txt", "language.code = pt-BR\nlanguage.name = Português\n");
    Localization* l = Localization::getInstance();
    // Case, encoding suffix and the "-" or "_" separator make no difference. A region that has no
    // table falls back to the same language, so "pt_PT" finds pt-BR, and a language's own name
    // from its header works too.
    const std::pair<const char*, const char*> cases[] = {
        {"zh", "zh"},
        {"zh_CN.UTF-8", "zh"},
        {"ZH-Hant-TW", "zh"},
        {"en_GB", "en"},
        {"pt", "pt-BR"},
        {"pt_PT", "pt-BR"},
        {"PT-br", "pt-BR"},
        {"简体中文", "zh"},
        {"Português", "pt-BR"},
        {"fr", ""},
        {"", ""},
        {"C", ""},
    };
    for (const auto& [name, code] : cases) {
        const pro::LanguageInfo* found = l->findLanguage(name);
        // A null result is compared as an empty code, which is how the table marks names without a
        // match.
        EXPECT_EQ(found ? found->code : "", code) << "\"" << name << "\"";
    }
    // French and German have no table here, so the third entry is the first to match and comes
    // before "zh".
    const pro::LanguageInfo* chosen = l->matchLocales({"fr_FR", "de", "pt_BR", "zh"});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->code, "pt-BR") << "the system's order counts, not the tables'";
}

TEST_F(LocalizationTest, TablesAreFoundByTheirHeaderAndBadOnesAreLeftOutWithOneLine) {
    writeTables("", "");
    writeAsset("texts/NoHeader.txt", "shop = Laden\n");
    writeAsset("texts/Zhongwen.txt", "language.code = zh\nshop = again\n");
    writeAsset("texts/Bad code.txt", "language.code = ../x\n");
    // A bad plural rule does not cost the table its place: it is listed with the English rule.
    // Having no name line, it shows its code "pl" as its name.
    writeAsset("texts/Polski.txt",
               "language.code = pl\nlanguage.plural = n == 1 ? 0 : (n\nshop = Sklep\n");
    // Files with another extension are passed over without a log line, so the total below stays at
    // four.
    writeAsset("texts/notes.md", "language.code = md\n");
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    std::vector<std::string> codes;
    for (const pro::LanguageInfo& info : l->getLanguages())
        codes.push_back(info.code + " " + info.name + " " + info.file);
    // The order is en, pl, zh, which is not the order of the file names, where Chinese.txt would
    // come first.
    EXPECT_EQ(codes,
              (std::vector<std::string>{"en English texts/English.txt", "pl pl texts/Polski.txt",
                                        "zh 简体中文 texts/Chinese.txt"}));
    EXPECT_EQ(log.count("texts/NoHeader.txt"), 1);
    EXPECT_EQ(log.count("texts/Bad code.txt"), 1);
    EXPECT_EQ(log.count("texts/Zhongwen.txt"), 1) << "a second table of a code is refused";
    EXPECT_EQ(log.count("texts/Polski.txt"), 1) << "a plural rule that does not parse";
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(l->getLanguages()[1].plural.formFor(1), 0) << "a bad rule is English's";
    EXPECT_EQ(l->getLanguages()[1].plural.formFor(3), 1);
}

TEST_F(LocalizationTest, ChangeLanguageReloadsStoresAndNotifiesOnlyOnARealChange) {
    writeTables("shop = Shop\nplay = Play\n", "shop = 商店\n");
    // This table lacks "shop", which shows below whether texts of the previous language linger.
    writeAsset("texts/Deutsch.txt", "language.code = de\nplay = Spielen\n");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    Recorder r(calls, 1);

    EXPECT_TRUE(l->changeLanguage("zh"));
    EXPECT_EQ(l->getString("shop"), "商店");
    EXPECT_EQ(l->getString("play"), "Play") << "a key the table lacks reads in English";
    EXPECT_EQ(l->getLanguageCode(), "zh");
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_FALSE(store().hasPendingChanges()) << "the choice is flushed";
    // Reopening drops whatever was not flushed, so the code read next really comes from the saved
    // data.
    reopenStore();
    EXPECT_EQ(store().getStringForKey(Localization::kLanguageKey), "zh");

    // False means that nothing changed, not that something failed; an unknown language gives the
    // same result. Callers that need to tell the two apart have to compare the current code.
    EXPECT_FALSE(l->changeLanguage("zh")) << "the current language is no change";
    EXPECT_FALSE(l->changeLanguage("fr"));
    EXPECT_FALSE(l->changeLanguage(""));
    EXPECT_EQ(calls, std::vector<int>{1});

    EXPECT_TRUE(l->changeLanguage("de"));
    EXPECT_EQ(l->getString("play"), "Spielen");
    EXPECT_EQ(l->getString("shop"), "Shop") << "English, not what the Chinese table left";
    EXPECT_TRUE(l->changeLanguage("en"));
    EXPECT_EQ(l->getString("shop"), "Shop");
    // One call for each of the three real changes, to zh, de and en; the three refused ones added
    // none.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));
}

TEST_F(LocalizationTest, PluralFormsComeFromTheTablesRule) {
    writeTables(
        "hours[0] = %d hour\nhours[1] = %d hours\nonly[0] = just %d\n"
        "days[0] = %d day\ndays[1] = %d days\n",
        "hours = %d小时\n");
    // The rule is given in the full gettext form, with nplurals and a closing semicolon, and split
    // over three literals that join into one line.
    writeAsset("texts/Polski.txt",
               "language.code = pl\n"
               "language.plural = nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
               "(n%100<10 || n%100>=20) ? 1 : 2);\n"
               "hours[0] = %d godzina\nhours[1] = %d godziny\nhours[2] = %d godzin\n");
    Localization* l = Localization::getInstance();
    const std::pair<int, const char*> english[] = {{1, "1 hour"}, {0, "0 hours"}, {2, "2 hours"}};
    for (const auto& [n, text] : english)
        EXPECT_EQ(l->formatPlural("hours", n), text) << n;
    // English asks for form 1 when n is 5, but the table only has only[0].
    EXPECT_EQ(l->formatPlural("only", 5), "just 5") << "a missing form takes form 0";
    EXPECT_EQ(l->formatPlural("absent", 5), "");
    ASSERT_TRUE(l->changeLanguage("zh"));
    EXPECT_EQ(l->formatPlural("hours", 1), "1小时") << "one form, without [N]";
    EXPECT_EQ(l->formatPlural("hours", 7), "7小时");
    EXPECT_EQ(l->formatPlural("only", 7), "just 7");
    // "days" is missing in Chinese, so the English entry is used. The Chinese rule would pick form
    // 0 and give "7 day"; the English one picks form 1.
    EXPECT_EQ(l->formatPlural("days", 7), "7 days") << "English's text by English's rule";
    ASSERT_TRUE(l->changeLanguage("pl"));
    // For 12 the last digit is 2, but 12 % 100 is neither below 10 nor at least 20, so form 2
    // applies. For 22 the remainder is at least 20 and form 1 applies. 112 and 124 show that only
    // the last two digits count.
    const std::pair<int, const char*> polish[] = {
        {1, "1 godzina"},  {2, "2 godziny"},    {4, "4 godziny"},
        {5, "5 godzin"},   {12, "12 godzin"},   {22, "22 godziny"},
        {25, "25 godzin"}, {112, "112 godzin"}, {124, "124 godziny"},
    };
    for (const auto& [n, text] : polish)
        EXPECT_EQ(l->formatPlural("hours", n), text) << n;
}

TEST(PluralRuleTest, ExpressionsEvaluateLikeCAndBadOnesAreRefused) {
    // Each row holds an expression, a value for n and the expected form. Comparisons yield 0 or 1
    // as in C, and division or remainder by zero yields 0 instead of stopping the program. In "3 -
    // 1 * 2 + 4 / 2" the products go first: 3 - 2 + 2 = 3.
    const std::tuple<const char*, int, int> good[] = {
        {"n != 1", 1, 0},
        {"n != 1", 0, 1},
        {"0", 5, 0},
        {"n>1", 1, 0},
        {"n > 1", 2, 1},
        {"n%10==1 && n%100!=11 ? 0 : 1", 21, 0},
        {"n%10==1 && n%100!=11 ? 0 : 1", 11, 1},
        {"!(n == 1)", 1, 0},
        {"n / 0 + n % 0", 7, 0},
        {"(n==0) ? 0 : (n==1) ? 1 : (n==2) ? 2 : 3", 2, 2},
        {"3 - 1 * 2 + 4 / 2", 0, 3},
        {"n >= 2 && n <= 4", 3, 1},
        {"n<=1 || n>=5", 3, 0},
        {"plural=n != 1;", 2, 1},
    };
    for (const auto& [text, n, form] : good) {
        pro::PluralRule rule;
        std::string why;
        ASSERT_TRUE(rule.parse(text, &why)) << text << ": " << why;
        EXPECT_EQ(rule.formFor(n), form) << text << " for " << n;
    }
    // Both of these are correct expressions that are refused for their size alone: one nests 200
    // parentheses, the other adds 400 terms without any nesting.
    const std::string deep = std::string(200, '(') + "n" + std::string(200, ')');
    std::string longChain = "n";
    for (int i = 0; i < 400; ++i)
        longChain += "+1";
    // Besides incomplete expressions the list has a variable other than n, an assignment, the
    // bitwise operators and a number too large for a 32-bit int.
    const std::string bad[] = {"",      "n ==",        "(n", "n)",      "m",     "n ? 1", "1 + + ",
                               "n = 1", "99999999999", deep, longChain, "n & 1", "n | 1"};
    for (const std::string& text : bad) {
        pro::PluralRule rule;
        std::string why;
        EXPECT_FALSE(rule.parse(text, &why)) << text;
        // A refusal has to give its reason, which ends up in the log line for a table's header.
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(rule.formFor(1), 0) << "a refused rule leaves English's";
        EXPECT_EQ(rule.formFor(2), 1);
    }
}

TEST_F(LocalizationTest, RegistryKeepsOrderIgnoresDuplicatesAndForgetsDestroyedObjects) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    // Building the three objects registers them, in this order.
    auto a = std::make_unique<Recorder>(calls, 1);
    auto b = std::make_unique<Recorder>(calls, 2);
    auto c = std::make_unique<Recorder>(calls, 3);
    l->registerLocalized(b.get());  // already there: no second entry
    l->registerLocalized(nullptr);
    EXPECT_EQ(l->getRegistered().count, 3);

    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    calls.clear();
    // The destructor takes the object out of the registry, so no dangling pointer is left to call.
    b.reset();
    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "a destroyed object is never called";

    calls.clear();
    // The object stays alive but is no longer told of changes. Removing it again has to be
    // harmless, since its own destructor does the same at the end of the test.
    l->unregisterLocalized(a.get());
    l->unregisterLocalized(a.get());  // not there any more: ignored
    // A newcomer goes to the end of the list, hence 3 before 4 below.
    auto d = std::make_unique<Recorder>(calls, 4);
    l->onLanguageChanged();
    EXPECT_EQ(calls, (std::vector<int>{3, 4}));
}

TEST_F(LocalizationTest, AnObjectDestroyedByAnEarlierRedrawIsSkipped) {
    writeTables("", "");
    Localization* l = Localization::getInstance();
    std::vector<int> calls;
    std::unique_ptr<Recorder> victim;
    // Destroys another registered object from inside its own callback, while the registry is still
    // walking its list.
    struct Killer : ILocalized {
        std::unique_ptr<Recorder>* target;
        void onLanguageChanged() override { target->reset(); }
    } killer;
    killer.target = &victim;
    // Created after the killer, so it is registered later and its turn would come after it has
    // been destroyed. Walking a plain copy of the list would call a dead object here.
    victim = std::make_unique<Recorder>(calls, 9);
    l->onLanguageChanged();
    EXPECT_TRUE(calls.empty());
}

TEST_F(LocalizationTest, FirstLocalizedObjectCreatesTheSingleton) {
    writeTables("a = b\n", "");
    ASSERT_EQ(Localization::peekInstance(), nullptr);
    std::vector<int> calls;
    // The base class needs the registry to enter itself, so building this object creates the
    // singleton and loads the tables.
    Recorder r(calls, 1);
    ASSERT_NE(Localization::peekInstance(), nullptr);
    EXPECT_EQ(Localization::peekInstance()->getString("a"), "b");
}

TEST_F(LocalizationTest, NoTablesLeaveTheTextsEmptyWithOneLogLine) {
    // Set up before getInstance(), because the missing tables are reported while the instance is
    // created.
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("shop"), "");
    // Even without any table the language code falls back to English.
    EXPECT_EQ(l->getLanguageCode(), "en");
    EXPECT_EQ(log.count("no text tables"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LocalizationTest, InvalidUtf8IsReplacedAndReportedOnce) {
    // A stray continuation byte, a truncated sequence, an overlong form and a surrogate.
    writeTables("ok = fine\nbad = a\x80z\ncut = \xE5\x95\nlong = \xC0\xAF\nsur = \xED\xA0\x80\n",
                "");
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("ok"), "fine");
    EXPECT_EQ(l->getString("bad"), "a\xEF\xBF\xBDz");
    // Each byte that cannot be decoded becomes its own U+FFFD, so the two bytes of the cut
    // sequence give two marks and the three of the surrogate give three.
    EXPECT_EQ(l->getString("cut"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(l->getString("long"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(l->getString("sur"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Once when the header is read, once when the table is loaded.
    EXPECT_LE(log.count("texts/English.txt"), 2);
    EXPECT_TRUE(log.contains("line 5"));
}

TEST_F(LocalizationTest, NulBytesDoNotCutTheTableShort) {
    // The length has to be passed because a string built from the bare literal would end at the
    // NUL. The three lines are 8 + 9 + 10 = 27 bytes.
    writeTables(std::string("a = one\nb = t\0wo\nc = three\n", 27), "");
    Localization* l = Localization::getInstance();
    EXPECT_EQ(l->getString("b"), "t\xEF\xBF\xBDwo");
    EXPECT_EQ(l->getString("c"), "three");
}

TEST_F(LocalizationTest, ByteOrderMarkIsNotPartOfTheFirstKey) {
    // Written by hand and not through writeTables, since the mark has to stand in front of the
    // header.
    writeAsset("texts/English.txt",
               std::string("\xEF\xBB\xBF") + kEnglishHeader + "title = Gemlore\n");
    Localization* l = Localization::getInstance();
    // If the mark stuck to "language.code", the header would not be recognised and the table would
    // be left out.
    ASSERT_EQ(l->getLanguages().size(), 1u) << "the header's first key is found";
    EXPECT_EQ(l->getString("title"), "Gemlore");
}

TEST_F(LocalizationTest, ShippedTablesTranslateEveryKeyWithEveryPluralForm) {
    useShippedAssets();
    engine::LogCapture log;
    Localization* l = Localization::getInstance();
    const std::set<std::string> english = tableKeys("texts/English.txt");
    ASSERT_FALSE(english.empty());
    ASSERT_GE(l->getLanguages().size(), 2u) << "English and Chinese at least";
    for (const pro::LanguageInfo& language : l->getLanguages()) {
        // Comparing whole sets finds keys that are missing as well as keys left over from an
        // earlier text.
        EXPECT_EQ(tableKeys(language.file), english)
            << language.file << " must translate the keys of English.txt, no more, no less";
        // changeLanguage returns false for the language that is already current, so that case is
        // accepted separately.
        ASSERT_TRUE(l->changeLanguage(language.code) || language.code == l->getLanguageCode());
        // formatPlural also works for keys without forms, so one call covers both kinds.
        for (const std::string& key : english)
            EXPECT_FALSE(l->formatPlural(key.c_str(), 1).empty()) << language.code << ": " << key;
        // Every number finds its plural form in the table.
        for (int n = 0; n <= 200; ++n) {
            // Looking for the number itself catches an empty text and a form that lacks its
            // placeholder. The range up to 200 covers rules that look at the last two digits.
            const std::string text = l->formatPlural("shop_infinite_hours", n);
            EXPECT_NE(text.find(std::to_string(n)), std::string::npos)
                << language.code << ": no plural form for " << n;
        }
    }
    EXPECT_TRUE(l->changeLanguage("en") || l->getLanguageCode() == "en");
    EXPECT_EQ(l->formatPlural("shop_infinite_hours", 1), "Infinite Hearts\nfor 1 hour");
    EXPECT_EQ(l->formatPlural("shop_infinite_hours", 3), "Infinite Hearts\nfor 3 hours");
    // The message reads the first log line, but it is evaluated only when the check fails and the
    // list has one.
    EXPECT_TRUE(log.lines().empty())
        << "the shipped tables are valid, with their headers: " << log.lines()[0].message;
}

TEST_F(LocalizationTest, CommandLineLanguageIsChosenAndStored) {
    writeTables("shop = Shop\n", "shop = 商店\n");
    Localization* l = Localization::getInstance();
    engine::LogCapture log;
    // An unknown name leaves the language as it is and logs the codes that could have been used.
    EXPECT_FALSE(l->selectLanguageByName("fr"));
    EXPECT_EQ(log.count("fr"), 1);
    EXPECT_TRUE(log.contains("en, zh")) << "the line names the languages there are";
    EXPECT_EQ(l->getLanguageCode(), "en");
    EXPECT_TRUE(l->selectLanguageByName("zh_CN"));
    EXPECT_EQ(l->getString("shop"), "商店");
    // Unlike changeLanguage, this returns true for the current language, because the request is
    // met.
    EXPECT_TRUE(l->selectLanguageByName("zh")) << "already current: still fine";
    // Deleting the instance and reopening the store imitates the end of the run, so the choice has
    // to come from what was flushed.
    delete l;
    reopenStore();
    EXPECT_EQ(Localization::getInstance()->getLanguageCode(), "zh")
        << "the next run starts in the chosen language";
    EXPECT_TRUE(Localization::getInstance()->selectLanguageByName("en"));
    EXPECT_EQ(Localization::getInstance()->getString("shop"), "Shop");
}

TEST_F(LocalizationTest, AChoiceEqualToTheSystemsIsStoredAllTheSame) {
    writeTables("", "");
    Localization::setPreferredLanguages({"zh_CN"});
    // Chinese is already current because of the system, so no change takes place, yet the explicit
    // choice must be written. A language taken from the system alone is not stored.
    EXPECT_TRUE(Localization::getInstance()->selectLanguageByName("zh"));
    EXPECT_EQ(store().getStringForKey(Localization::kLanguageKey), "zh")
        << "--lang zh on a Chinese system stays Chinese when the system changes";
}

TEST_F(LocalizationTest, LayoutTextsFollowTheLanguage) {
    writeTables(
        "t.title = Settings\nt.ok = Play\nt.inner = Music\nt.level = Level %d\n"
        "t.hours[0] = %d hour\nt.hours[1] = %d hours\nt.full = FULL\n",
        "t.title = 设置\nt.ok = 开始\nt.inner = 音乐\nt.level = 第%d关\n"
        "t.hours = %d小时\nt.full = 已满\n");
    // This layout is pulled in by the other one through "file", so the test also covers texts
    // inside nested layouts.
    writeAsset("scene/Inner.csb", R"({"format": "gemlore-layout", "version": 1, "root":
        {"type": "Node", "name": "inner", "children": [
          {"type": "TextBMFont", "name": "lbl_inner", "textKey": "t.inner", "text": "?"}]}})");
    // The labels cover the different cases: plain keys, samples marked by textNumber or
    // textSample, a text without a key, and a key that no table has, which keeps its written text.
    writeAsset("scene/Dlg.csb", R"({"format": "gemlore-layout", "version": 1, "root":
        {"type": "Node", "name": "root", "children": [
          {"type": "Node", "children": [
            {"type": "Text", "name": "lbl_title", "textKey": "t.title", "text": "Title"}]},
          {"type": "Button", "name": "btn_play", "titleKey": "t.ok", "title": "OK"},
          {"type": "Text", "name": "lbl_level", "textKey": "t.level", "textNumber": 1,
           "text": "Level 1"},
          {"type": "Text", "name": "lbl_hours", "textKey": "t.hours", "textNumber": 1},
          {"type": "Text", "name": "lbl_time", "textKey": "t.full", "textSample": true},
          {"type": "Text", "name": "lbl_plain", "text": "12:00"},
          {"type": "Text", "name": "lbl_missing", "textKey": "t.nope", "text": "Keep me"},
          {"type": "Layout", "name": "nested", "file": "scene/Inner.csb"}]}})");
    Localization* l = Localization::getInstance();
    engine::Node* tree = engine::LayoutLoader::createNode("scene/Dlg.csb");
    ASSERT_NE(tree, nullptr);
    // Captures the variable tree by reference, so pointing it at another tree later makes the same
    // helper read that one. Button, Text and TextBMFont are tried in turn, since each type is read
    // through its own cast.
    auto text = [&](const char* name) {
        engine::Node* n = engine::LayoutLoader::findChildRecursive(tree, name);
        if (auto* b = dynamic_cast<engine::Button*>(n))
            return b->getTitleText();
        if (auto* t = dynamic_cast<engine::Text*>(n))
            return t->getString();
        if (auto* t = dynamic_cast<engine::TextBMFont*>(n))
            return t->getString();
        return std::string("(none)");
    };
    const std::pair<const char*, const char*> english[] = {
        {"lbl_title", "Settings"}, {"btn_play", "Play"},       {"lbl_inner", "Music"},
        {"lbl_level", "Level 1"},  {"lbl_hours", "1 hour"},    {"lbl_time", "FULL"},
        {"lbl_plain", "12:00"},    {"lbl_missing", "Keep me"},
    };
    for (const auto& [name, shown] : english)
        EXPECT_EQ(text(name), shown) << name << " as built";

    // What the game wrote into the samples is its own, the language change keeps it.
    dynamic_cast<engine::Text*>(engine::LayoutLoader::findChildRecursive(tree, "lbl_level"))
        ->setString("Level 7");
    dynamic_cast<engine::Text*>(engine::LayoutLoader::findChildRecursive(tree, "lbl_time"))
        ->setString("12:34");
    // retranslate takes the texts from the current language, so the change has to come first.
    ASSERT_TRUE(l->changeLanguage("zh"));
    // The three are the title, the button and the nested label. Samples are left alone, even
    // "lbl_hours", which still shows its sample and is therefore missing from the list below.
    EXPECT_EQ(engine::LayoutLoader::retranslate(tree), 3);
    const std::pair<const char*, const char*> chinese[] = {
        {"lbl_title", "设置"},      {"btn_play", "开始"},  {"lbl_inner", "音乐"},
        {"lbl_level", "Level 7"},   {"lbl_time", "12:34"}, {"lbl_plain", "12:00"},
        {"lbl_missing", "Keep me"},
    };
    for (const auto& [name, shown] : chinese)
        EXPECT_EQ(text(name), shown) << name << " after the change";
    EXPECT_EQ(engine::LayoutLoader::retranslate(nullptr), 0);

    engine::Node* again = engine::LayoutLoader::createNode("scene/Dlg.csb");
    // From here on text() reads the newly built tree.
    tree = again;
    EXPECT_EQ(text("lbl_level"), "第1关") << "a sample is built in the current language";
    EXPECT_EQ(text("lbl_hours"), "1小时");
    // This fixture's TearDown does not purge the layout cache, so the test clears what it loaded
    // itself.
    engine::LayoutLoader::purgeCache();
}

TEST_F(LocalizationTest, EveryKeyTheShippedLayoutsNameIsInTheTables) {
    useShippedAssets();
    const std::set<std::string> english = tableKeys("texts/English.txt");
    // The files are listed in the source tree, so a new layout is checked without being named
    // here.
    const std::filesystem::path scenes = std::string(GEMLORE_SOURCE_DIR) + "/assets/scene";
    ASSERT_TRUE(std::filesystem::is_directory(scenes)) << "the screen layouts are shipped";
    // Counts the keys that were looked at; without it the test would pass if no layout named any.
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenes)) {
        if (entry.path().extension() != ".csb")
            continue;
        const std::string text =
            engine::FileUtils::getInstance()->getStringFromFile(entry.path().string());
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        ASSERT_FALSE(doc.HasParseError()) << entry.path().filename() << " is not JSON";
        // Held in a std::function because the lambda has to call itself for the children.
        std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& node) {
            if (!node.IsObject())
                return;
            for (const char* member : {"textKey", "titleKey"}) {
                if (!node.HasMember(member) || !node[member].IsString())
                    continue;
                const std::string key = node[member].GetString();
                // The "language." keys belong to the header and tableKeys leaves them out, so a
                // layout that names one is accepted separately.
                EXPECT_TRUE(english.count(key) || key.rfind("language.", 0) == 0)
                    << entry.path().filename() << " names \"" << key
                    << "\", which English.txt lacks";
                ++checked;
            }
            // Nodes without a list of children end the descent.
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
