/*
 * Builds the list of preferred locales in order, without duplicates on the desktop, where
 * localesFromEnvironment() reads the variables through a function it is given. The web build
 * converts SDL's list instead.
 */
#include "engine/platform/SystemLocale.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace engine {

namespace {

// "zh_CN.UTF-8@latin" -> "zh_CN"; "" for the C locale.
std::string localeName(std::string_view entry) {
    // With neither mark present, find_first_of gives npos and the whole entry is kept. "C.UTF-8"
    // is cut to "C" first and so is dropped too.
    const std::string_view name = entry.substr(0, entry.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return {};
    return std::string(name);
}

}  // namespace

std::vector<std::string> localesFromEnvironment(
    const std::function<const char*(const char*)>& get) {
    std::vector<std::string> locales;
    auto add = [&](std::string_view entry) {
        std::string name = localeName(entry);
        if (!name.empty() && std::find(locales.begin(), locales.end(), name) == locales.end())
            locales.push_back(std::move(name));
    };
    if (const char* list = get("LANGUAGE")) {
        std::string_view rest = list;
        for (size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
            add(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        }
        // The last item has no colon after it: "zh_CN:en" leaves "en" here. Empty items are
        // dropped by add.
        add(rest);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = get(name);
        // The first variable that is not empty decides, even when it adds nothing: LC_ALL=C hides
        // LANG=de_DE.
        if (value && *value) {
            add(value);
            break;
        }
    }
    return locales;
}

std::vector<std::string> systemPreferredLocales() {
#ifndef __EMSCRIPTEN__
    // SDL reads LANG before LANGUAGE and neither LC_ALL nor LC_MESSAGES, so a player whose
    // desktop ranks languages in LANGUAGE (or sets LC_ALL) got the wrong one.
    return localesFromEnvironment([](const char* name) { return std::getenv(name); });
#else
    std::vector<std::string> locales;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list)
        return locales;
    // An entry with a null language ends SDL's list; one SDL_free releases all of it.
    for (const SDL_Locale* l = list; l->language; ++l)
        locales.push_back(std::string(l->language) +
                          (l->country ? "_" + std::string(l->country) : ""));
    SDL_free(list);
    return locales;
#endif
}

}  // namespace engine
