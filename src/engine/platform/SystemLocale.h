// SystemLocale: the languages the player's system prefers, most wanted first.
//
// On the desktop from the environment, ranked as gettext ranks it: the LANGUAGE list
// ("zh_CN:en") first, then the locale of messages, which is LC_ALL, else LC_MESSAGES, else
// LANG ("zh_CN.UTF-8" gives "zh_CN"). In a page the browser's languages (navigator.languages
// through SDL, "zh-CN" given as "zh_CN"). Asked once, at start; an empty list when the
// system says nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// "zh_CN", "en": language and, when known, country, joined by '_'.
std::vector<std::string> systemPreferredLocales();

// The desktop's rule over any environment (`get` answers getenv's question): each entry
// without its encoding (".UTF-8") and modifier ("@latin"), "C" and "POSIX" left out, each
// language once.
std::vector<std::string> localesFromEnvironment(const std::function<const char*(const char*)>& get);

}  // namespace engine
