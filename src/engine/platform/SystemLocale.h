// SystemLocale: the languages the player's system prefers, most wanted first.
//
// From SDL: on Linux the LANGUAGE, LC_ALL, LC_MESSAGES and LANG variables ("zh_CN.UTF-8"
// gives "zh_CN"), in a page the browser's languages (navigator.languages, "zh-CN" given as
// "zh_CN"). Asked once, at start; an empty list when the system says nothing.
#pragma once

#include <string>
#include <vector>

namespace engine {

// "zh_CN", "en": language and, when known, country, joined by '_'.
std::vector<std::string> systemPreferredLocales();

}  // namespace engine
