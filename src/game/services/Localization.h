// Localization: the display texts of one language and the objects that show them.
//
// Each language is one plain table file under texts/ ("texts/English.txt", ...), one
// "key = value" entry a line; its header entries name it: "language.code" (a BCP 47 tag
// such as "en", "zh" or "pt-BR", matched against the system's preferred languages),
// "language.name" (the name in the language itself, shown in the settings) and
// "language.plural" (which plural form a number takes, see PluralRule). The game offers
// the tables it finds at start; English is the base, so a key a table lacks reads as the
// English text. The choice is kept in the settings store under "language"; without one the
// system's preferred languages choose (a save from before keeps its old "cur_lang_index").
//
// Screens that show translatable texts derive from pro::ILocalized: they are in the
// registry exactly while they live. changeLanguage() first gives every layout text on the
// Director's scenes its key's new text, then calls the objects' onLanguageChanged() in
// registration order so they redraw the texts they fill in themselves ("Level %d").
//
// One instance per process (getInstance); GameApplication deletes it at the end of the
// run. The registry holds plain pointers and owns nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/List.h"
#include "game/services/PluralRule.h"

namespace pro {

class ILocalized;

// What a text table's header says about its language.
struct LanguageInfo {
    std::string code;  // "en", "zh", "pt-BR"
    std::string name;  // in the language itself: "English", "中文"
    std::string file;  // "texts/English.txt"
    PluralRule plural;
};

class Localization {
public:
    // The base language: its table is read under every other, and it is the last resort.
    static constexpr const char* kBaseLanguage = "en";
    static constexpr const char* kLanguageKey = "language";
    // Where saves from before the language files kept their choice: 0 English, 1 Chinese.
    static constexpr const char* kOldSlotKey = "cur_lang_index";

    // Creates the singleton on first use: finds the tables, reads the choice, loads it.
    static Localization* getInstance();
    // The singleton if it exists, without creating it.
    static Localization* peekInstance() { return _instance; }
    ~Localization();

    // The system's preferred languages, most wanted first ("zh_CN", "en"); set by the
    // platform before the singleton is made (tests set their own). Empty: none known.
    static void setPreferredLanguages(std::vector<std::string> locales);
    static const std::vector<std::string>& getPreferredLanguages();

    // The tables found under texts/, by code. Tables without a "language.code" are skipped
    // with a log line, as is a second table of the same code.
    const std::vector<LanguageInfo>& getLanguages() const { return _languages; }
    // The language of that code or name ("zh", "zh_CN", "zh-Hans", "中文", "Chinese" when a
    // table is named so), or null.
    const LanguageInfo* findLanguage(std::string_view name) const;
    // The first of `locales` that a table serves ("pt_BR" takes "pt-BR", else "pt"), or null.
    const LanguageInfo* matchLocales(const std::vector<std::string>& locales) const;
    const LanguageInfo& getCurrentLanguage() const;
    const std::string& getLanguageCode() const { return getCurrentLanguage().code; }

    // The language from the store ("language", or an old "cur_lang_index"); without a stored
    // choice the preferred languages, then English. Loads nothing.
    void readSettings();
    // Stores the current language under "language" and flushes the store.
    void saveSettings();
    // Reads the base table and then the language's table over it.
    void loadData(const LanguageInfo& language);
    // Parses a whole table into the current texts; `source` names it in log lines.
    void parseTextData(const char* text, std::string_view source = "text table");
    // The same over a buffer that may hold NUL bytes (they read as invalid text).
    void parseTextData(std::string_view text, std::string_view source);

    // The text for `key`; an unknown key reads as "" (and is remembered as such).
    const std::string& getString(const char* key);
    // The text for `key` with every "%d" replaced by n and every "\n" (backslash, n) by a
    // line break. The table's text is never used as a printf format.
    std::string format(const char* key, int n = 0);
    // format() of the plural form for n: "key[i]" with i from the language's rule, else the
    // plain "key" (a language with one form), else "key[0]".
    std::string formatPlural(const char* key, int n);
    bool hasString(const char* key) const { return _strings.count(key) > 0; }

    // Switches to the language of that code, stores the choice and redraws every text;
    // false when no table has the code or it is current.
    bool changeLanguage(std::string_view code);
    // `gemlore --lang NAME`: switches to that language and stores the choice (a no-op when
    // it is current). An unknown name logs one line and keeps the language.
    bool selectLanguageByName(std::string_view name);
    // The codes of the tables, "en, zh", for messages.
    std::string languageList() const;

    void registerLocalized(ILocalized* object);
    void unregisterLocalized(ILocalized* object);
    const List<ILocalized*>& getRegistered() const { return _listeners; }
    // Tells every registered object, in registration order, to redraw its texts.
    void onLanguageChanged();

    // Makes the layout loader look its text keys up in this table (getInstance does it).
    static void installLayoutTextLookup();

private:
    Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;
    // Reads the header of every table under texts/.
    void findLanguages();
    int indexOf(std::string_view code) const;

    std::vector<LanguageInfo> _languages;
    int _current = -1;  // index into _languages; -1 when no table was found
    std::string _text;
    std::map<std::string, std::string, std::less<>> _strings;
    std::set<std::string> _ownStems;  // keys the current table gives (not English's)
    List<ILocalized*> _listeners;     // in registration order

    static Localization* _instance;
};

// Base of every screen that shows translatable texts. Constructing one registers it with
// the localization singleton (creating that if needed); destroying it unregisters it.
class ILocalized {
public:
    ILocalized();
    ILocalized(const ILocalized&);
    ILocalized& operator=(const ILocalized&) { return *this; }
    virtual ~ILocalized();

    // Redraws the object's texts in the current language.
    virtual void onLanguageChanged() = 0;
};

}  // namespace pro
