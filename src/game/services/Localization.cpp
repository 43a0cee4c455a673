/*
 * Finds the text tables under texts/, picks one language and answers text lookups from a single
 * merged map. Creating the singleton scans the table headers, chooses an index into the sorted
 * language list, then loads English with the chosen table laid over it. Lookups read that map, and
 * the layout loader reaches it through an installed callback. A language change moves the index,
 * reloads the map, stores the choice, and then redraws layout texts before registered objects. The
 * system's preferred languages have to be set before the first getInstance(), because the choice
 * is made there.
 */
#include "game/services/Localization.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"

namespace pro {
namespace {

constexpr const char* kTag = "Localization";
constexpr const char* kCodeKey = "language.code";
constexpr const char* kNameKey = "language.name";
constexpr const char* kPluralKey = "language.plural";
// The fonts a label falls back to when its own lacks a character of its text: DejaVu Sans
// Bold (Latin, Greek, Cyrillic; the layouts' font) and the subset of WenQuanYi Micro Hei
// that tools/fonts/subset_font.py makes from the tables (Chinese).
const std::vector<std::string> kTextFonts = {"fonts/DejaVuSans-Bold.ttf",
                                             "fonts/wqy-microhei-subset.ttf"};
// The old fixed slots, for saves made before languages were files (slot 2 kept English).
constexpr const char* kOldSlots[] = {"en", "zh", "en"};

using Table = std::map<std::string, std::string, std::less<>>;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not valid
// (overlong forms, surrogates and code points above U+10FFFF count as invalid).
size_t validSequenceLength(std::string_view s) {
    // `s` must not be empty, since its first byte is read unchecked; sanitizeUtf8 calls this only
    // while text remains.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 == 0)
        return 0;  // a NUL would cut the text short wherever it is shown
    if (b0 < 0x80)
        return 1;
    size_t len;
    // Narrowing the second byte is enough to reject bad code points: E0 80 is overlong (below A0),
    // ED A0 would begin a surrogate (above 9F), and F4 90 would pass U+10FFFF (above 8F).
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms, so they fall through to the final else together
    // with stray continuation bytes.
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
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below inside
    // `s`.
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
    // A lower guess when bytes are bad: each replaced byte grows to three.
    out.reserve(s.size());
    bool clean = true;
    while (!s.empty()) {
        size_t n = validSequenceLength(s);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            clean = false;
            // Skips one byte and tries again at the next, so good text after a broken sequence
            // survives. E4 B8 followed by "A" gives two U+FFFD and then "A".
            n = 1;
        } else {
            out.append(s.substr(0, n));
        }
        s.remove_prefix(n);
    }
    return clean;
}

// "zh_CN.UTF-8", "ZH-cn", "zh_CN@euro" -> "zh-cn": the form tags are compared in.
std::string normalizedTag(std::string_view tag) {
    // find() gives npos, the largest value, for a missing mark, so min() cuts at whichever mark
    // comes first and keeps the whole tag when there is neither. "zh_CN.UTF-8" is cut at 5.
    tag = tag.substr(0, std::min(tag.find('.'), tag.find('@')));
    std::string out;
    // The cast matters: std::tolower is undefined for a negative char.
    for (char c : tag)
        out += c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Expects a normalized tag, as it splits at '-' alone: "zh-cn" gives "zh", while "zh_CN" would
// come back whole. A tag without a hyphen is its own primary subtag.
std::string_view primarySubtag(std::string_view tag) {
    return tag.substr(0, tag.find('-'));
}

// A code the settings store and the page's address may carry: letters, digits and
// hyphens, starting with a letter.
bool isValidCode(std::string_view code) {
    // The empty test has to come first, because code[0] is read in the same condition.
    if (code.empty() || code.size() > 35 || !std::isalpha(static_cast<unsigned char>(code[0])))
        return false;
    // An underscore passes too; normalizedTag turns it into a hyphen whenever codes are compared.
    return std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The table's lines into `out` (the format is in Localization.h's file comment).
void parseTable(std::string_view text, std::string_view source, Table& out) {
    // Entries are added to what `out` already holds, and a later line replaces an earlier one with
    // the same key.
    std::string_view rest = text;
    // A byte-order mark would otherwise become part of the first key.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);

    int lineNumber = 0;
    int firstBadLine = 0;
    int badLines = 0;
    std::string key, value;
    while (!rest.empty()) {
        // Counted before any line is skipped, so the number in the warning matches the line in an
        // editor.
        ++lineNumber;
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack a newline; then everything left is consumed and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // Just a "//" in the first two columns makes a comment. Further along the line it is
        // ordinary text, so a value may contain it.
        if (line.substr(0, 2) == "//")
            continue;
        // The first '=' splits the line, so a value may hold more of them: "a = b=c" gives key "a"
        // and value "b=c". A line without one, such as a blank line, is ignored.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;

        std::string_view k = line.substr(0, eq);
        // Blanks are trimmed around the '=' alone; those before the key and after the value are
        // kept.
        while (!k.empty() && isBlank(k.back()))
            k.remove_suffix(1);
        std::string_view v = line.substr(eq + 1);
        while (!v.empty() && isBlank(v.front()))
            v.remove_prefix(1);

        // Both calls run before the test. Joined in one && expression, a bad key would skip the
        // second call and leave `value` holding the previous line's text.
        const bool keyClean = sanitizeUtf8(k, key);
        const bool valueClean = sanitizeUtf8(v, value);
        if (!keyClean || !valueClean) {
            if (badLines++ == 0)
                firstBadLine = lineNumber;
        }
        out.insert_or_assign(key, value);
    }
    if (badLines > 0) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "%.*s: invalid UTF-8 on %d line(s), first on line %d; shown as U+FFFD",
                     int(source.size()), source.data(), badLines, firstBadLine);
    }
}

// Makes one pass over the table's text, so an inserted number is not scanned again and any other
// '%' is copied as it is. With n = 7, "Level %d: 100%" becomes "Level 7: 100%".
std::string fillIn(const std::string& text, int n) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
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

// Kept outside the singleton so that the list can be set before the singleton exists and outlasts
// its deletion.
std::vector<std::string>& preferredLanguages() {
    static std::vector<std::string> s_locales;
    return s_locales;
}

}  // namespace

Localization* Localization::_instance = nullptr;

Localization* Localization::getInstance() {
    if (!_instance) {
        _instance = new Localization();
        // The order is fixed: readSettings looks codes up in the list findLanguages builds, and
        // loadData needs the index readSettings chose. With no table the index stays -1 and the
        // texts stay empty.
        _instance->findLanguages();
        _instance->readSettings();
        if (_instance->_current >= 0)
            _instance->loadData(_instance->_languages[size_t(_instance->_current)]);
        installLayoutTextLookup();
        engine::Label::setFallbackFonts(kTextFonts);
    }
    return _instance;
}

Localization::Localization() : _listeners(8) {}

Localization::~Localization() {
    // Clearing the pointer makes peekInstance() return null, which objects destroyed later rely
    // on, and lets getInstance() build a new instance.
    if (_instance == this)
        _instance = nullptr;
}

void Localization::setPreferredLanguages(std::vector<std::string> locales) {
    preferredLanguages() = std::move(locales);
}

const std::vector<std::string>& Localization::getPreferredLanguages() {
    return preferredLanguages();
}

void Localization::findLanguages() {
    _languages.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& file : files->listFiles("texts", ".txt")) {
        // The whole table is parsed, but the header entries are all that is used here; the texts
        // are read again by loadData.
        Table header;
        parseTable(files->getStringFromFile(file), file, header);
        LanguageInfo info;
        info.file = file;
        // operator[] yields an empty string for a missing entry, which isValidCode then rejects.
        info.code = header[kCodeKey];
        if (!isValidCode(info.code)) {
            engine::logf(engine::LogLevel::Warn, kTag,
                         "%s: no \"%s = CODE\" (such as en or pt-BR) in its header; the "
                         "language is not offered",
                         file.c_str(), kCodeKey);
            continue;
        }
        // Codes are compared normalized, so "pt_BR" and "pt-BR" collide; the file listed first
        // wins.
        if (indexOf(info.code) >= 0) {
            engine::logf(engine::LogLevel::Warn, kTag,
                         "%s: language \"%s\" comes from %s already; this table is not offered",
                         file.c_str(), info.code.c_str(),
                         _languages[size_t(indexOf(info.code))].file.c_str());
            continue;
        }
        info.name = header[kNameKey].empty() ? info.code : header[kNameKey];
        // find() tells a missing rule from a bad one: without the entry the default PluralRule
        // stays and nothing is logged.
        if (auto rule = header.find(kPluralKey); rule != header.end()) {
            std::string why;
            if (!info.plural.parse(rule->second, &why))
                engine::logf(engine::LogLevel::Warn, kTag,
                             "%s: \"%s\" is not a plural rule (%s); using English's", file.c_str(),
                             kPluralKey, why.c_str());
        }
        _languages.push_back(std::move(info));
    }
    // Sorting makes the order independent of the file listing. It has to happen before _current is
    // set, since that is a position in this list.
    std::sort(_languages.begin(), _languages.end(),
              [](const LanguageInfo& a, const LanguageInfo& b) { return a.code < b.code; });
    if (_languages.empty())
        engine::logf(engine::LogLevel::Warn, kTag, "no text tables under texts/");
}

// Matches the whole tag, ignoring case and '_' versus '-'. Falling back from "zh-tw" to "zh" is
// left to matchLocales.
int Localization::indexOf(std::string_view code) const {
    const std::string wanted = normalizedTag(code);
    for (size_t i = 0; i < _languages.size(); ++i) {
        if (normalizedTag(_languages[i].code) == wanted)
            return int(i);
    }
    return -1;
}

// Tries the text as a language tag first, then as a display name, which must match exactly, case
// included. The pointer leads into _languages.
const LanguageInfo* Localization::findLanguage(std::string_view name) const {
    if (const LanguageInfo* l = matchLocales({std::string(name)}))
        return l;
    for (const LanguageInfo& l : _languages) {
        if (l.name == name)
            return &l;
    }
    return nullptr;
}

const LanguageInfo* Localization::matchLocales(const std::vector<std::string>& locales) const {
    // Each locale gets both its exact and its primary-subtag try before the next one is
    // considered. With tables "en" and "zh", the list "zh-TW", "en" picks "zh".
    for (const std::string& locale : locales) {
        const std::string tag = normalizedTag(locale);
        if (tag.empty())
            continue;
        if (int i = indexOf(tag); i >= 0)
            return &_languages[size_t(i)];
        // "zh-tw" reads a "zh" table; "pt" reads a "pt-BR" table when there is no "pt".
        for (const LanguageInfo& l : _languages) {
            if (primarySubtag(normalizedTag(l.code)) == primarySubtag(tag))
                return &l;
        }
    }
    return nullptr;
}

const LanguageInfo& Localization::getCurrentLanguage() const {
    // Stands in when there is no current table, so callers get a valid reference and the code
    // reads as "en".
    static const LanguageInfo s_none{kBaseLanguage, "English", "", PluralRule()};
    return _current >= 0 ? _languages[size_t(_current)] : s_none;
}

void Localization::readSettings() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const int base = indexOf(kBaseLanguage);
    // The stored code comes first, then the old slot, then the system's languages. A stored code
    // without a table falls through to the system's languages. Nothing is written here, so an
    // unsaved choice is made anew at each start.
    if (store->hasKey(kLanguageKey)) {
        const std::string code = store->getStringForKey(kLanguageKey);
        _current = indexOf(code);
        if (_current >= 0)
            return;
        engine::logf(engine::LogLevel::Warn, kTag,
                     "settings: \"%s\" holds \"%s\", a language with no table; using the "
                     "system's languages",
                     kLanguageKey, code.c_str());
    } else if (store->hasKey(kOldSlotKey)) {
        int slot = store->getIntegerForKey(kOldSlotKey, 0);
        if (slot < 0 || slot > 2) {
            engine::logf(engine::LogLevel::Warn, kTag,
                         "settings: \"%s\" holds %d, not a language slot; using English",
                         kOldSlotKey, slot);
            slot = 0;
        }
        _current = indexOf(kOldSlots[slot]);
        if (_current < 0)
            _current = base;
        return;
    }
    const LanguageInfo* chosen = matchLocales(preferredLanguages());
    // matchLocales returns a pointer into _languages, so subtracting the start of the array gives
    // the index.
    _current = chosen ? int(chosen - _languages.data()) : base;
    // Neither a preferred language nor English has a table, so the first by code is taken.
    if (_current < 0 && !_languages.empty())
        _current = 0;
}

void Localization::saveSettings() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(kLanguageKey, getLanguageCode());
    store->flush();
}

// Leaves _current alone; callers set it themselves.
void Localization::loadData(const LanguageInfo& language) {
    _strings.clear();
    _ownStems.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const int base = indexOf(kBaseLanguage);
    // English first, so that a key this table lacks shows in English rather than empty.
    if (base >= 0 && _languages[size_t(base)].file != language.file) {
        const std::string& file = _languages[size_t(base)].file;
        parseTable(files->getStringFromFile(file), file, _strings);
    }
    _text = files->getStringFromFile(language.file);
    if (_text.empty()) {
        engine::logf(engine::LogLevel::Warn, kTag, "%s: missing or empty text table",
                     language.file.c_str());
        return;
    }
    // Parsed into its own map first, because English's forms must be removed before any of these
    // entries go in.
    Table own;
    parseTable(std::string_view(_text), language.file, own);
    // A text this table gives replaces English's in every plural form: a language of one
    // form must not read English's "key[0]".
    for (const auto& [key, value] : own) {
        // The stem is the key without its form: "moves[1]" gives "moves". The map is sorted, so
        // the entries starting with "moves[" lie side by side and the walk from lower_bound stops
        // at the first other key.
        const std::string stem = key.substr(0, key.find('['));
        _strings.erase(stem);
        auto it = _strings.lower_bound(stem + "[");
        while (it != _strings.end() && it->first.compare(0, stem.size() + 1, stem + "[") == 0)
            it = _strings.erase(it);
    }
    _ownStems.clear();
    // A second loop on purpose: inserting during the first would let "moves[1]" erase the table's
    // own "moves[0]" again.
    for (auto& [key, value] : own) {
        _ownStems.insert(key.substr(0, key.find('[')));
        _strings.insert_or_assign(key, std::move(value));
    }
}

void Localization::parseTextData(const char* text, std::string_view source) {
    // A string_view must not be built from a null pointer, so null is ignored here.
    if (text)
        parseTextData(std::string_view(text), source);
}

void Localization::parseTextData(std::string_view text, std::string_view source) {
    // Merges into the current texts without touching _ownStems; the next loadData drops these
    // entries again.
    parseTable(text, source, _strings);
}

const std::string& Localization::getString(const char* key) {
    static const std::string s_empty;
    if (!key)
        return s_empty;
    // The map's transparent comparison finds the key without building a std::string. The returned
    // reference stays good while its entry does, so it must not be kept across a loadData.
    auto it = _strings.find(std::string_view(key));
    if (it == _strings.end())
        it = _strings.emplace(key, std::string()).first;
    return it->second;
}

std::string Localization::format(const char* key, int n) {
    return fillIn(getString(key), n);
}

std::string Localization::formatPlural(const char* key, int n) {
    if (!key)
        return "";
    // A text the table lacks is English's, in English's forms and by English's rule.
    const int base = indexOf(kBaseLanguage);
    const bool english = base >= 0 && _current != base && _ownStems.count(std::string(key)) == 0 &&
                         !_ownStems.empty();
    const PluralRule& rule =
        english ? _languages[size_t(base)].plural : getCurrentLanguage().plural;
    const std::string form = std::string(key) + "[" + std::to_string(rule.formFor(n)) + "]";
    // Takes the first non-empty candidate: for "moves" and form 1 that is "moves[1]", then
    // "moves", then "moves[0]". Empty entries are passed over because getString stores one for
    // each unknown key it is asked for.
    for (const std::string& candidate : {form, std::string(key), std::string(key) + "[0]"}) {
        auto it = _strings.find(candidate);
        if (it != _strings.end() && !it->second.empty())
            return fillIn(it->second, n);
    }
    return "";
}

bool Localization::changeLanguage(std::string_view code) {
    const int index = indexOf(code);
    if (index < 0 || index == _current)
        return false;
    // Set before saving, since saveSettings stores the code of the current language; the texts are
    // loaded before any redraw reads them.
    _current = index;
    loadData(_languages[size_t(index)]);
    saveSettings();
    // Layout texts first: the screens' own redraw then sets the texts they fill in.
    if (engine::Director* director = engine::Director::peekInstance()) {
        for (engine::Scene* scene : director->getScenes())
            engine::LayoutLoader::retranslate(scene);
    }
    onLanguageChanged();
    return true;
}

bool Localization::selectLanguageByName(std::string_view name) {
    const LanguageInfo* language = findLanguage(name);
    if (!language) {
        engine::logf(engine::LogLevel::Warn, kTag, "unknown language \"%.*s\" (the game has %s)",
                     int(name.size()), name.data(), languageList().c_str());
        return false;
    }
    if (language->code != getLanguageCode())
        changeLanguage(language->code);
    else
        saveSettings();  // chosen, so no longer left to the system
    return true;
}

std::string Localization::languageList() const {
    std::string list;
    for (const LanguageInfo& l : _languages)
        list += (list.empty() ? "" : ", ") + l.code;
    return list.empty() ? "none" : list;
}

void Localization::registerLocalized(ILocalized* object) {
    // Registering twice has no effect, so an object gets one call per change and a single
    // unregister removes it.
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
        // Compares the pointer without following it, so an object destroyed by an earlier redraw
        // is not touched. One created during the walk is not in the copy, and it already reads the
        // new texts.
        if (_listeners.contains(snapshot.items[i]))
            snapshot.items[i]->onLanguageChanged();
    }
}

ILocalized::ILocalized() {
    Localization::getInstance()->registerLocalized(this);
}

// Delegates so that the copy registers under its own address.
ILocalized::ILocalized(const ILocalized&) : ILocalized() {}

ILocalized::~ILocalized() {
    // Uses peekInstance so that a screen outliving the singleton does not create it again.
    if (Localization* l = Localization::peekInstance())
        l->unregisterLocalized(this);
}

void Localization::installLayoutTextLookup() {
    engine::LayoutLoader::setTextLookup(
        [](const std::string& key, std::optional<int> number) -> std::optional<std::string> {
            // Looked up on each call rather than captured, so the callback holds no stale pointer
            // after the singleton is deleted.
            Localization* l = Localization::peekInstance();
            if (!l)
                return std::nullopt;
            // Without a number, format() runs with its default n, so a "%d" in such a text shows
            // as 0.
            std::string text =
                number ? l->formatPlural(key.c_str(), *number) : l->format(key.c_str());
            // An unknown key and an empty text look the same here, and both are reported to the
            // loader as no text.
            if (text.empty())
                return std::nullopt;
            return text;
        });
}

}  // namespace pro
