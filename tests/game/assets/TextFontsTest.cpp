// Every character of every shipped text table must be drawable with the fonts the game
// ships: the layouts' font (DejaVu Sans Bold) or, for a text it cannot draw whole, one of the
// fallback fonts (the subset of WenQuanYi Micro Hei that tools/fonts/subset_font.py makes
// from the tables). A table that gains a character without the subset being made again
// fails here, with the characters and where they are.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/BMFont.h"
#include "engine/render/Label.h"
#include "game/services/Localization.h"
#include "support/TempDir.h"

namespace {

// A text as the screens show it: "%d" holds any number, "\n" is a line break.
std::string asShown(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 2, "%d") == 0) {
            out += "0123456789";
            ++i;
        } else if (value.compare(i, 2, "\\n") == 0) {
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool hasAll(TTF_Font* font, const std::vector<uint32_t>& text) {
    for (uint32_t cp : text) {
        if (cp != ' ' && !TTF_GlyphIsProvided32(font, cp))
            return false;
    }
    return true;
}

}  // namespace

TEST(TextFonts, EveryCharacterOfEveryTableHasAGlyph) {
    TempDir dir;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir.path());
    files->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    pro::Localization* texts = pro::Localization::getInstance();
    ASSERT_GE(texts->getLanguages().size(), 2u);

    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
    std::vector<TTF_Font*> fonts;
    for (const std::string& file : engine::Label::getFallbackFonts()) {
        TTF_Font* font = TTF_OpenFont(files->fullPathForFilename(file).c_str(), 24);
        ASSERT_NE(font, nullptr) << file << " is shipped and opens";
        fonts.push_back(font);
    }
    ASSERT_GE(fonts.size(), 2u) << "the layouts' font and the Chinese one";

    std::string problems;
    int checked = 0;
    for (const pro::LanguageInfo& language : texts->getLanguages()) {
        std::istringstream in(files->getStringFromFile(language.file));
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            if (line.rfind("//", 0) == 0 || line.find('=') == std::string::npos)
                continue;
            std::string value = line.substr(line.find('=') + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            const std::vector<uint32_t> shown = engine::decodeUtf8(asShown(value));
            ++checked;
            bool drawn = false;
            for (TTF_Font* font : fonts)
                drawn = drawn || hasAll(font, shown);
            if (drawn)
                continue;
            problems += language.file + ":" + std::to_string(lineNumber) + ":";
            for (uint32_t cp : shown) {
                bool somewhere = false;
                for (TTF_Font* font : fonts)
                    somewhere = somewhere || TTF_GlyphIsProvided32(font, cp);
                char code[16];
                std::snprintf(code, sizeof code, " U+%04X", unsigned(cp));
                if (!somewhere)
                    problems += code;
            }
            problems += " (no one font has them all)\n";
        }
    }
    for (TTF_Font* font : fonts)
        TTF_CloseFont(font);
    delete texts;
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(problems.empty())
        << "texts the shipped fonts cannot draw; run tools/fonts/subset_font.py assets:\n"
        << problems;
}
