// Promotion archives: the bytes are a downloaded zip. The reader opens them from memory and
// every entry is checked and read the way an unpacker must; then ZipTools unpacks them as a
// download is unpacked (archive file named by its address's digest, one allowed top folder
// "promo"), and the harness checks that nothing appeared anywhere but that folder and that
// neither the archive file nor a staging folder is left behind. A breach aborts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/ZipReader.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "game/bridge/ZipTools.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

void readAll(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<engine::ZipReader> zip = engine::ZipReader::openFromMemory(
        std::vector<std::uint8_t>(data, data + size), "fuzz archive");
    if (!zip)
        return;
    const std::vector<engine::ZipReader::Entry>& entries = zip->entries();
    for (size_t i = 0; i < entries.size() && i < 256; ++i) {
        const engine::ZipReader::Entry& entry = entries[i];
        engine::ZipReader::isSafeEntryName(entry.name);
        zip->findEntry(entry.name);
        zip->isDirectory(entry.name);
        zip->isSymlink(entry.name);
        zip->uncompressedSize(entry.name);
        if (entry.directory || entry.symlink)
            continue;
        std::vector<std::uint8_t> bytes;
        // A small cap keeps a zip bomb's inflation out of the fuzzer's time budget.
        zip->readEntry(int(i), &bytes, 1u << 20);
    }
    zip->entryNames();
    zip->findEntry("index.csb");
}

[[noreturn]] void breach(const std::string& what) {
    std::fprintf(stderr, "archive unpacking wrote where it should not: %s\n", what.c_str());
    std::abort();
}

}  // namespace

void fuzzArchive(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    readAll(data, size);

    // The sandbox: <scratch>/unpack/root/ is the writable folder of this download.
    static const std::string s_sandbox = fuzzScratchFolder() + "unpack/";
    const std::string root = s_sandbox + "root/";
    std::error_code ec;
    fs::remove_all(s_sandbox, ec);
    fs::create_directories(root, ec);
    const std::string archivePath = root + "0123456789abcdef0123456789abcdef";
    ZipTools::getInstance()->saveAndUnZip(std::vector<std::uint8_t>(data, data + size), archivePath,
                                          root, "promo");

    for (auto it = fs::recursive_directory_iterator(s_sandbox, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), s_sandbox, ec);
        const std::string shown = relative.string();
        if (shown == "root")
            continue;
        if (shown.rfind("root/promo", 0) != 0 || (shown.size() > 10 && shown[10] != '/'))
            breach(shown);
        if (it->is_symlink())
            breach("symbolic link " + shown);
    }
    if (fs::exists(archivePath, ec))
        breach("the archive file was left behind");
}

}  // namespace fuzz
