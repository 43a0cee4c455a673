/*
 * Reads "key = value" text tables into one map, answers text lookups from it and tells registered
 * objects when the language changes. Creating the instance restores the stored slot and loads its
 * table. A switch then runs in a fixed order: load the new table over the old entries, update the
 * language fields, save the slot, notify the listeners. Bytes that are not valid UTF-8 are
 * replaced while parsing, so lookups can hand out the map's strings as they are.
 */
#include "game/services/Localization.h"

#include <cassert>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"

namespace pro {
namespace {

constexpr const char* kLanguageKey = "cur_lang_index";
constexpr const char* kTag = "Localization";

// Slot 2 has no table: switching to it keeps whatever is loaded.
constexpr const char* s_tableFiles[Localization::kSlotCount] = {"texts/English.txt",
                                                                "texts/Chinese.txt", ""};
constexpr Localization::Language s_slotLanguages[Localization::kSlotCount] = {
    Localization::English, Localization::Chinese, Localization::English};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not valid
// (overlong forms, surrogates and code points above U+10FFFF count as invalid).
size_t validSequenceLength(std::string_view s) {
    // Reads s[0] unchecked, so the caller must pass at least one byte.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 == 0)
        return 0;  // a NUL would cut the text short wherever it is shown
    if (b0 < 0x80)
        return 1;
    size_t len;
    // Only the second byte's range depends on the first. After E0 it starts at A0, since a lower
    // one would spell a code point below U+0800 in too many bytes. After ED it ends at 9F, so ED
    // A0 80, the surrogate U+D800, is refused.
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // Reached by stray continuation bytes (80..BF), by C0 and C1, and by F5 and above.
        return 0;
    }
    if (s.size() < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return len;
}

// `s` with every byte that does not start a valid sequence replaced by U+FFFD, so that
// the text renderer only ever sees valid UTF-8. Returns false when something was replaced.
bool sanitizeUtf8(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    bool clean = true;
    while (!s.empty()) {
        // An invalid start consumes one byte, so the scan picks up again at the very next one: E4
        // BD 'A' gives two U+FFFD and then the A.
        size_t n = validSequenceLength(s);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            clean = false;
            n = 1;
        } else {
            out.append(s.substr(0, n));
        }
        s.remove_prefix(n);
    }
    return clean;
}

}  // namespace

Localization* Localization::_instance = nullptr;

Localization* Localization::getInstance() {
    if (!_instance) {
        // The pointer is set first because the steps below work through it. The slot must be read
        // before the language and the table are derived from it.
        _instance = new Localization();
        _instance->readSettings();
        _instance->_language = getSupportedLanguage(_instance->_languageIndex);
        _instance->loadData(_instance->_languageIndex);
        installLayoutTextLookup();
    }
    return _instance;
}

Localization::Localization() : _listeners(8) {}

Localization::~Localization() {
    // Objects that outlive the singleton then get null from peekInstance() and skip unregistering.
    if (_instance == this)
        _instance = nullptr;
}

void Localization::readSettings() {
    int slot = engine::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, 0);
    if (slot < 0 || slot >= kSlotCount) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "settings: \"%s\" holds %d, not a language slot; using English", kLanguageKey,
                     slot);
        slot = 0;
    }
    _languageIndex = slot;
}

void Localization::saveSettings() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, _languageIndex);
    store->flush();
}

void Localization::loadData(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    const char* file = s_tableFiles[slot];
    if (file[0] == '\0')
        return;
    _text = engine::FileUtils::getInstance()->getStringFromFile(file);
    if (_text.empty()) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: missing or empty text table", file);
        return;
    }
    parseTextData(std::string_view(_text), file);
}

void Localization::parseTextData(const char* text, std::string_view source) {
    // The cast selects the string_view overload; passing the plain pointer would make this
    // function call itself.
    if (text)
        parseTextData(std::string_view(text), source);
}

void Localization::parseTextData(std::string_view text, std::string_view source) {
    std::string_view rest = text;
    // A byte-order mark would otherwise become part of the first key.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);

    int lineNumber = 0;
    int firstBadLine = 0;
    int badLines = 0;
    std::string key, value;
    while (!rest.empty()) {
        ++lineNumber;
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline gives npos: the whole rest is the line, and removing it
        // ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (line.substr(0, 2) == "//")
            continue;
        // The first '=' splits the line, so a value may contain more of them. Only blanks next to
        // that '=' are dropped: "a = b=c " gives key "a" and value "b=c " with its trailing space.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;

        std::string_view k = line.substr(0, eq);
        while (!k.empty() && isBlank(k.back()))
            k.remove_suffix(1);
        std::string_view v = line.substr(eq + 1);
        while (!v.empty() && isBlank(v.front()))
            v.remove_prefix(1);

        // Both halves are cleaned before either result is tested, so key and value are always
        // filled, and a line bad in both counts once.
        const bool keyClean = sanitizeUtf8(k, key);
        const bool valueClean = sanitizeUtf8(v, value);
        if (!keyClean || !valueClean) {
            if (badLines++ == 0)
                firstBadLine = lineNumber;
        }
        // The last line with a given key wins, which is also how a newly loaded table replaces the
        // previous language's texts.
        _strings.insert_or_assign(key, value);
    }
    if (badLines > 0) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "%.*s: invalid UTF-8 on %d line(s), first on line %d; shown as U+FFFD",
                     int(source.size()), source.data(), badLines, firstBadLine);
    }
}

const std::string& Localization::getString(const char* key) {
    static const std::string s_empty;
    if (!key)
        return s_empty;
    // A miss is stored as an empty entry, so hasString() is true for that key afterwards. The
    // returned reference points into the map, whose nodes do not move when others are added, but
    // its text changes when another table is loaded.
    auto it = _strings.find(std::string_view(key));
    if (it == _strings.end())
        it = _strings.emplace(key, std::string()).first;
    return it->second;
}

std::string Localization::format(const char* key, int n) {
    const std::string& text = getString(key);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Other uses of '%' are copied unchanged, as is a '%' at the very end. With n = 12, "Level
        // %d" becomes "Level 12".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd') {
            out += std::to_string(n);
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool Localization::changeLanguage(int slot) {
    if ((slot != 0 && slot != 1) || slot == _languageIndex)
        return false;
    // The fields are set before the listeners run, so a redraw already sees the new language. The
    // result reports that the slot changed, not that its table had any text.
    loadData(slot);
    _language = getSupportedLanguage(slot);
    _languageIndex = slot;
    saveSettings();
    onLanguageChanged();
    return true;
}

bool Localization::changeLanguage(Language language) {
    if (language == _language || (language != English && language != Chinese))
        return false;
    // The cast selects the int overload; without it this function would call itself.
    return changeLanguage(static_cast<int>(language));
}

int Localization::slotForName(std::string_view name) {
    if (name == "en" || name == "English" || name == "english")
        return 0;
    if (name == "zh" || name == "Chinese" || name == "chinese")
        return 1;
    return -1;
}

bool Localization::selectLanguageByName(std::string_view name) {
    const int slot = slotForName(name);
    if (slot < 0) {
        engine::logf(engine::LogLevel::Warn, kTag, "unknown language \"%.*s\" (use en or zh)",
                     int(name.size()), name.data());
        return false;
    }
    // True means the name is known. changeLanguage() returns false for the current slot, so its
    // result is not passed on.
    if (slot != _languageIndex)
        changeLanguage(slot);
    return true;
}

Localization::Language Localization::getSupportedLanguage(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return English;
    return s_slotLanguages[slot];
}

const char* Localization::getTableFile(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return "";
    return s_tableFiles[slot];
}

void Localization::registerLocalized(ILocalized* object) {
    // Skipping duplicates keeps it to one call per object for each language change.
    if (!object || _listeners.contains(object))
        return;
    _listeners.add(object);
}

void Localization::unregisterLocalized(ILocalized* object) {
    _listeners.remove(object);
}

void Localization::onLanguageChanged() {
    // A redraw may create or destroy localized objects (a dialog rebuilding a child), so
    // walk a copy and skip the ones that left meanwhile.
    const List<ILocalized*> snapshot = _listeners;
    for (int i = 0; i < snapshot.count; ++i) {
        // The live list is checked before the pointer is used, as an earlier callback may have
        // destroyed the object. Objects registered during the walk are not in the copy and get no
        // call this time.
        if (_listeners.contains(snapshot.items[i]))
            snapshot.items[i]->onLanguageChanged();
    }
}

ILocalized::ILocalized() {
    // The derived part is not built yet, so registering must only store the pointer and not call
    // onLanguageChanged().
    Localization::getInstance()->registerLocalized(this);
}

// Delegating registers the copy under its own address, matching the unregistering in its
// destructor.
ILocalized::ILocalized(const ILocalized&) : ILocalized() {}

ILocalized::~ILocalized() {
    // Uses peekInstance() because getInstance() would build the singleton again, reading settings
    // and table, just to remove an object from it.
    if (Localization* l = Localization::peekInstance())
        l->unregisterLocalized(this);
}

}  // namespace pro
