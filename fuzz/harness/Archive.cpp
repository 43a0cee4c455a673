// Promotion archives: the bytes are a downloaded zip. The reader opens them from memory and
// every entry is checked and read the way an unpacker must: name safety, folder and symbolic
// link flags, declared size, and a bounded read that verifies the checksum.
#include <memory>
#include <vector>

#include "engine/platform/ZipReader.h"
#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"

namespace fuzz {

void fuzzArchive(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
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

}  // namespace fuzz
