#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

using engine::FileUtils;

TEST(FileUtils, SearchPathsAreTriedInOrderAndMissingFilesReadEmpty) {
    TempDir first, second;
    FileUtils* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->writeStringToFile("one", first.path() + "a.txt"));
    ASSERT_TRUE(fu->writeStringToFile("two", second.path() + "a.txt"));
    ASSERT_TRUE(fu->writeStringToFile("only", second.path() + "sub/b.txt"));
    fu->setSearchPaths({first.path(), second.path()});

    EXPECT_EQ(fu->getStringFromFile("a.txt"), "one");
    EXPECT_EQ(fu->getStringFromFile("sub/b.txt"), "only");
    EXPECT_TRUE(fu->isDirectoryExist("sub"));
    EXPECT_FALSE(fu->isFileExist("sub"));
    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").empty());
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    FileUtils::destroyInstance();
}

TEST(FileUtils, WritablePathIsCreatedOnFirstUse) {
    TempDir dir;
    FileUtils* fu = FileUtils::getInstance();
    fu->setWritablePath(dir.path() + "nested/store");
    std::string w = fu->getWritablePath();
    EXPECT_EQ(w.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(w));
    FileUtils::destroyInstance();
}
