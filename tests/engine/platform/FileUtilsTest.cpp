#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/AppDescriptor.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

using engine::FileUtils;
namespace fs = std::filesystem;

TEST(FileUtils, SearchPathsAreTriedInOrderAndMissingFilesReadEmpty) {
    TempDir first, second;
    FileUtils* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile("one", first.path() + "a.txt"));
    ASSERT_TRUE(fu->writeStringToFile("two", second.path() + "a.txt"));
    // The folder sub does not exist yet, so this also requires the write to create missing parent
    // folders.
    ASSERT_TRUE(fu->writeStringToFile("only", second.path() + "sub/b.txt"));
    fu->setSearchPaths({first.path(), second.path()});

    // Both folders hold a.txt, and the first one listed wins; sub/b.txt is found only by going on
    // to the second.
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "one");
    EXPECT_EQ(fu->getStringFromFile("sub/b.txt"), "only");
    EXPECT_TRUE(fu->isDirectoryExist("sub"));
    EXPECT_FALSE(fu->isFileExist("sub"));
    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").empty());
    // An empty name must not resolve to a search folder itself.
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    FileUtils::destroyInstance();
}

TEST(FileUtils, ANameFoundIsRememberedUntilTheFilesOrSearchPathsChange) {
    TempDir first, second;
    FileUtils* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile("two", second.path() + "a.txt"));
    fu->setSearchPaths({first.path(), second.path()});
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), second.path() + "a.txt");
    EXPECT_EQ(fu->fullPathForFilename("late.txt"), "");

    // A miss is not remembered: a file made behind FileUtils' back is found once it exists.
    std::ofstream(second.path() + "late.txt") << "late";
    EXPECT_EQ(fu->getStringFromFile("late.txt"), "late");
    // A remembered file removed behind its back reads as missing.
    fs::remove(second.path() + "late.txt");
    EXPECT_FALSE(fu->isFileExist("late.txt"));
    EXPECT_EQ(fu->getStringFromFile("late.txt"), "");

    // Writing through FileUtils forgets: the new file in the first folder now wins.
    ASSERT_TRUE(fu->writeStringToFile("one", first.path() + "a.txt"));
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "one");
    ASSERT_TRUE(fu->removeFile(first.path() + "a.txt"));
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "two");
    // So do new search paths.
    fu->setSearchPaths({first.path()});
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), "");
    FileUtils::destroyInstance();
}

TEST(FileUtils, WritablePathIsCreatedOnFirstUse) {
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->setWritablePath(dir.path() + "nested/store");
    // The path was set without a final slash and its folders do not exist yet; this call must
    // supply both.
    std::string w = fu->getWritablePath();
    EXPECT_EQ(w.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(w));
    FileUtils::destroyInstance();
}

// A writable folder that cannot exist (its parent is a file) is said once, not at every
// part of the game that asks for it; once it can be made, a later failure is said again.
TEST(FileUtils, AFolderThatCannotBeMadeIsReportedOnce) {
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile("a file", dir.path() + "taken"));
    fu->setWritablePath(dir.path() + "taken/save");
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i)
        fu->getWritablePath();
    EXPECT_EQ(log.count("cannot create folder"), 1);
    ASSERT_TRUE(fu->removeFile(dir.path() + "taken"));
    EXPECT_TRUE(fs::is_directory(fu->getWritablePath())) << "made once it can be";
    ASSERT_TRUE(fu->removeDirectory(dir.path() + "taken"));
    ASSERT_TRUE(fu->writeStringToFile("a file again", dir.path() + "taken"));
    fu->getWritablePath();
    EXPECT_EQ(log.count("cannot create folder"), 2);
    FileUtils::destroyInstance();
}

TEST(FileUtils, DefaultWritablePathFollowsXdgThenHomeWithTheApplicationsFolder) {
    // A copy: setAppDescriptor overwrites what appDescriptor() refers to.
    const engine::AppDescriptor before =  // NOLINT(performance-unnecessary-copy-initialization)
        engine::appDescriptor();
    engine::AppDescriptor app;
    app.folderName = "somegame";
    engine::setAppDescriptor(app);
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    };
    // A relative or empty XDG_DATA_HOME counts as unset. The last row changes HOME to /home/q, so
    // a result kept from an earlier row would not match.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/somegame/"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/somegame/"},  // XDG wants absolute
        {"", "/home/p", "/home/p/.local/share/somegame/"},
        {nullptr, "/home/q", "/home/q/.local/share/somegame/"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(FileUtils::defaultWritablePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    engine::setAppDescriptor(before);
}

TEST(FileUtils, AssetFolderOverrideMustExist) {
    TempDir dir;
    // The result must carry the final slash even when the given folder lacks it.
    std::string given = dir.path().substr(0, dir.path().size() - 1);  // without the slash
    EXPECT_EQ(FileUtils::findAssetFolder(given, ""), dir.path());
    EXPECT_EQ(FileUtils::findAssetFolder(dir.path() + "missing", ""), "");
}

TEST(FileUtils, FoldersAndFilesCanBeCreatedRenamedAndRemoved) {
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    const std::string root = dir.path() + "promo/";
    ASSERT_TRUE(fu->createDirectory(root + "images/deep"));
    EXPECT_TRUE(fu->createDirectory(root + "images")) << "an existing folder is fine";
    // The leading zero byte would cut the content short if it were handled as C text.
    ASSERT_TRUE(fu->writeDataToFile({0, 1, 2}, root + "images/a.bin"));
    EXPECT_EQ(fu->getDataFromFile(root + "images/a.bin"), (std::vector<std::uint8_t>{0, 1, 2}));
    ASSERT_TRUE(fu->renameFile(root + "images/a.bin", root + "b.bin"));
    EXPECT_FALSE(fu->isFileExist(root + "images/a.bin"));
    EXPECT_TRUE(fu->isFileExist(root + "b.bin"));
    EXPECT_TRUE(fu->removeFile(root + "b.bin"));
    EXPECT_FALSE(fu->removeFile(root + "b.bin")) << "nothing left to remove";
    // images/deep is still inside, so the removal has to be recursive.
    EXPECT_TRUE(fu->removeDirectory(root));
    EXPECT_FALSE(fu->isDirectoryExist(root));
    // A file where a folder should be: creation fails instead of throwing.
    ASSERT_TRUE(fu->writeStringToFile("x", dir.path() + "plain"));
    EXPECT_FALSE(fu->createDirectory(dir.path() + "plain/sub"));
    EXPECT_FALSE(fu->writeStringToFile("y", dir.path() + "plain/sub/file"));
    FileUtils::destroyInstance();
}

// Relative folders are made absolute when they are set: a name found through them is a full
// path, and asking for that path again finds the same file instead of joining it with the
// search path a second time (which made every sound of a relative --data "not found").
TEST(FileUtils, RelativeSearchPathsAndWritableFolderBecomeAbsolute) {
    TempDir dir;
    fs::create_directories(dir.path() + "data/sounds");
    std::ofstream(dir.path() + "data/sounds/a.ogg") << "x";
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    FileUtils* f = FileUtils::getInstance();
    f->setSearchPaths({"data"});
    f->setWritablePath("write");
    fs::current_path(before);
    EXPECT_EQ(f->getSearchPaths(), std::vector<std::string>{dir.path() + "data/"});
    EXPECT_EQ(f->getWritablePath(), dir.path() + "write/");
    const std::string full = f->fullPathForFilename("sounds/a.ogg");
    EXPECT_EQ(full, dir.path() + "data/sounds/a.ogg");
    EXPECT_EQ(f->fullPathForFilename(full), full) << "a full path is found as it is";
    FileUtils::destroyInstance();
}
