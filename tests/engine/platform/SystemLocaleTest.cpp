// The desktop's preferred languages come from the environment as gettext ranks it.
#include "engine/platform/SystemLocale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> localesOf(const std::map<std::string, std::string>& env) {
    return engine::localesFromEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

}  // namespace

TEST(SystemLocale, TheEnvironmentIsRankedAsGettextRanksIt) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> locales;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "zh_CN.UTF-8"}}, {"zh_CN"}},
        // LANGUAGE ranks before the locale (SDL put LANG first and gave English).
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN:en"}}, {"zh_CN", "en", "en_US"}},
        // LC_ALL, then LC_MESSAGES, win over LANG (SDL read neither).
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}, {"zh_CN"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, {"zh_TW"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}}, {"de_DE"}},
        // Encodings and modifiers go; the C locale and empty entries say nothing.
        {{{"LANGUAGE", "sr@latin::pt_BR"}, {"LANG", "C.UTF-8"}}, {"sr", "pt_BR"}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANGUAGE", "de:de"}, {"LANG", "de"}}, {"de"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::string env;
        for (const auto& [k, v] : c.env)
            env += k + "=" + v + " ";
        EXPECT_EQ(localesOf(c.env), c.locales) << env;
    }
}
