// Shared set-up of the harnesses: quiet logs and a private scratch folder that also serves as
// the writable folder, so no harness ever touches a player's real settings.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gemlore-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();  // no temporary folder: nothing sensible can run
        path = pattern + "/";
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& fuzzScratchFolder() {
    static Scratch s_scratch;
    return s_scratch.path;
}

void prepareEnvironment() {
    static bool s_ready = false;
    if (s_ready)
        return;
    s_ready = true;
    // Bad input is expected on every run; its warnings would only slow the fuzzer down.
    // GEMLORE_FUZZ_VERBOSE=1 shows them (to see what a harness reached).
    const char* verbose = std::getenv("GEMLORE_FUZZ_VERBOSE");
    if (!verbose || std::string(verbose) != "1")
        engine::setLogStderrLevel(engine::LogLevel::Error);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(fuzzScratchFolder() + "writable/");
    files->createDirectory(fuzzScratchFolder() + "writable/");
}

std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

const Target gTargets[] = {
    {"level_pack", fuzzLevelPack},
    {"text_table", fuzzTextTable},
    {"sprite_sheet", fuzzSpriteSheet},
    {"particle", fuzzParticle},
    {"bmfont", fuzzBMFont},
    {"consent_reply", fuzzConsentReply},
    {"archive", fuzzArchive},
    {"feed_reply", fuzzFeedReply},
    {"layout", fuzzLayout},
    {"picture", fuzzPicture},
    {"settings_ini", fuzzSettingsIni},
    {nullptr, nullptr},
};

const Target* findTarget(const std::string& name) {
    for (const Target* t = gTargets; t->name; ++t) {
        if (name == t->name)
            return t;
    }
    return nullptr;
}

}  // namespace fuzz
