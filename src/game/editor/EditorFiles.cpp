/*
 * Keeps the draft as one file in the writable folder and holds the EditorFiles object in use,
 * which is built on first use and can be replaced.
 */
#include "game/editor/EditorFiles.h"

#include <fstream>
#include <iterator>

#include "engine/platform/FileUtils.h"

namespace {

std::unique_ptr<EditorFiles>& currentFiles() {
    static std::unique_ptr<EditorFiles> files = std::make_unique<EditorFiles>();
    return files;
}

std::string draftPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + EditorFiles::kDraftFile;
}

}  // namespace

bool EditorFiles::keepDraft(const std::string& text) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (text.empty())
        return files->removeFile(draftPath());
    return files->replaceFile(draftPath(), text, nullptr);
}

std::string EditorFiles::draft() const {
    // Read as it is now on the disk, not through the asset search's names.
    std::ifstream in(draftPath(), std::ios::binary);
    // A file that cannot be opened reads as "", the same as no draft.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
}

EditorFiles& EditorFiles::current() {
    return *currentFiles();
}

// Null brings the default back. The former object is destroyed, so references got from current()
// before this must not be used again.
void EditorFiles::setCurrent(std::unique_ptr<EditorFiles> files) {
    currentFiles() = files ? std::move(files) : std::make_unique<EditorFiles>();
}
