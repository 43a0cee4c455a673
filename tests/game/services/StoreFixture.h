// StoreFixture: a fresh settings store and asset folder in a temporary folder per test.
//
// The store file lives in the writable folder (temp/write/), table files written with
// writeAsset() are found through the search path (temp/assets/). reopenStore() closes the
// store without flushing and opens it again, as a restart of the game would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(_dir.path() + "write/");
        files->setSearchPaths({_dir.path() + "assets/"});
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }
    void reopenStore() { engine::UserDefault::destroyInstance(); }

    void writeAsset(const std::string& name, const std::string& content) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
            content, _dir.path() + "assets/" + name));
    }
    // The shipped text tables instead of test ones.
    void useShippedAssets() {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    }

    TempDir _dir;
};
