// Replays every committed fuzz input (fuzz/corpus/<target>/ seeds and fuzz/regressions/<target>/
// inputs that once crashed) through the same harness functions the libFuzzer targets use, so
// make test (and its sanitizer build) keeps every past finding fixed. No libFuzzer needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness/Harness.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const fuzz::Target* t = fuzz::gTargets; t->name; ++t)
        names.push_back(t->name);
    return names;
}

class FuzzCorpus : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(FuzzCorpus, EverySeedAndPastCrashRunsCleanly) {
    const fuzz::Target* target = fuzz::findTarget(GetParam());
    ASSERT_NE(target, nullptr);
    const std::string root = std::string(GEMLORE_SOURCE_DIR) + "/fuzz/";
    std::vector<fs::path> seeds = inputsOf(root + "corpus/" + GetParam());
    EXPECT_FALSE(seeds.empty()) << "every fuzz target needs a committed seed corpus in fuzz/corpus/"
                                << GetParam();
    std::vector<fs::path> all = seeds;
    for (const fs::path& p : inputsOf(root + "regressions/" + GetParam()))
        all.push_back(p);
    for (const fs::path& path : all) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::uint8_t> bytes = readBytes(path);
        target->run(bytes.data(), bytes.size());
        // The first half of each file: a download or a write that stopped early.
        target->run(bytes.data(), bytes.empty() ? 0 : bytes.size() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return info.param; });
