// Localization: the display texts of one language and the objects that show them.
//
// The texts come from a plain table file per language ("texts/English.txt",
// "texts/Chinese.txt"), one "key = value" entry a line. The chosen language slot is kept
// in the settings store under "cur_lang_index". Screens that show translatable texts
// derive from pro::ILocalized: they are in the registry exactly while they live, and
// changeLanguage() calls their onLanguageChanged() in registration order so they redraw.
// Texts the game fills in ("Level %d") are in the tables too, and are filled by format().
//
// One instance per process (getInstance); GameApplication deletes it at the end of the
// run. The registry holds plain pointers and owns nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/foundation/List.h"

namespace engine {
class Node;
}

namespace pro {

class ILocalized;

class Localization {
public:
    // Language codes of the slots.
    enum Language : std::int32_t { English = 0, Chinese = 1 };

    static constexpr int kSlotCount = 3;

    // Creates the singleton on first use: reads the stored slot and loads its table.
    static Localization* getInstance();
    // The singleton if it exists, without creating it.
    static Localization* peekInstance() { return _instance; }
    ~Localization();

    // Slot from "cur_lang_index"; a value outside 0..2 becomes 0.
    void readSettings();
    // Stores the current slot under "cur_lang_index" and flushes the store.
    void saveSettings();
    // Reads the slot's table file and adds its entries (earlier entries stay).
    void loadData(int slot);
    // Parses a whole table; `source` names it in log lines.
    void parseTextData(const char* text, std::string_view source = "text table");
    // The same over a buffer that may hold NUL bytes (they read as invalid text).
    void parseTextData(std::string_view text, std::string_view source);

    // The text for `key`; an unknown key reads as "" (and is remembered as such).
    const std::string& getString(const char* key);
    // The text for `key` with every "%d" replaced by n and every "\n" (backslash, n) by a
    // line break. The table's text is never used as a printf format.
    std::string format(const char* key, int n = 0);
    bool hasString(const char* key) const { return _strings.count(key) > 0; }

    // Switches to slot 0 or 1; false when the slot is invalid or already current.
    bool changeLanguage(int slot);
    // The same by language code (the code doubles as the slot number).
    bool changeLanguage(Language language);
    // The slot for a command-line name ("en", "zh", also "English", "Chinese"), or -1.
    static int slotForName(std::string_view name);
    // `gemlore --lang NAME`: switches to that language and stores the choice (a no-op when
    // it is current). An unknown name logs one line and keeps the stored language.
    bool selectLanguageByName(std::string_view name);

    static Language getSupportedLanguage(int slot);
    static const char* getTableFile(int slot);

    Language getLanguage() const { return static_cast<Language>(_language); }
    int getLanguageIndex() const { return _languageIndex; }

    void registerLocalized(ILocalized* object);
    void unregisterLocalized(ILocalized* object);
    const List<ILocalized*>& getRegistered() const { return _listeners; }
    // Tells every registered object, in registration order, to redraw its texts.
    void onLanguageChanged();

    // Sets the texts of `root`, a tree built from `layoutFile`, whose layout nodes name a
    // text key ("textKey" of labels, "titleKey" of buttons) to the key's current text; keys
    // the table lacks keep the text the node shows. Screens call it from onLanguageChanged.
    // Returns how many texts were set.
    int applyLayoutTexts(engine::Node* root, const std::string& layoutFile);
    // Makes the layout loader look its text keys up in this table (getInstance does it).
    static void installLayoutTextLookup();

private:
    Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    std::int32_t _language = English;
    std::int32_t _languageIndex = 0;
    std::string _text;
    std::map<std::string, std::string, std::less<>> _strings;
    List<ILocalized*> _listeners;  // in registration order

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
