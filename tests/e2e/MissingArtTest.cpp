// Pictures missing from the asset folder (a sheet and its loose image gone) leave a screen
// without them; the scenes never use what a failed factory returned.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "e2e/GameFlowFixture.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

// `to` mirrors `from` through symbolic links, without the paths (relative) in `left`.
void mirrorWithout(const fs::path& from, const fs::path& to, const std::set<std::string>& left,
                   const std::string& prefix = "") {
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        const std::string rel = prefix + e.path().filename().string();
        if (left.count(rel))
            continue;
        bool holdsLeft = false;
        for (const std::string& l : left)
            holdsLeft |= l.rfind(rel + "/", 0) == 0;
        if (holdsLeft)
            mirrorWithout(e.path(), to / e.path().filename(), left, rel + "/");
        else
            fs::create_symlink(e.path(), to / e.path().filename());
    }
}

}  // namespace

using MissingArt = GameFlowFixture;

TEST_F(MissingArt, TheMapOpensWithoutTheIndicatorOfTheCurrentLevel) {
    TempDir assets;
    mirrorWithout(std::string(GEMLORE_SOURCE_DIR) + "/assets", assets.path(),
                  {"images/img_ui_level.plist", "images/ui/level/level_indicator.png"});
    engine::FileUtils::getInstance()->setSearchPaths({assets.path()});
    launch();
    goToMap();
    step(60);
    EXPECT_TRUE(map()) << "the map runs without the picture";
}
