// EditorFiles: how the level editor reaches files where it runs.
//
// On the desktop the designer names paths (typed into the editor's path dialog) and the
// editor reads and writes them itself (LevelFile). A web page has no paths: it hands a level
// file over as a download, takes one the player uploads, and keeps the draft in the
// browser's storage. The editor asks this seam which way applies; the program sets the
// page's implementation (src/app) and the desktop's is the default. Either way the draft of
// the level in hand is kept after every change, so a closed window or a reloaded page loses
// nothing; it comes back when the editor next opens without a file.
#pragma once

#include <functional>
#include <memory>
#include <string>

class EditorFiles {
public:
    virtual ~EditorFiles() = default;

    // Whether files are reached by path (the desktop) rather than by download and upload.
    virtual bool hasPaths() const { return true; }
    // Offers `text` as a file called `name` to the player (a page's download).
    virtual void download(const std::string& name, const std::string& text) {
        (void)name, (void)text;
    }
    // Lets the player pick a file; `done` gets its name and text (or is never called when
    // the player does not pick one). A page's upload.
    virtual void upload(
        std::function<void(const std::string& name, const std::string& text)> done) {
        (void)done;
    }
    // Keeps the draft (the level's file text); "" forgets it. True when it was kept.
    virtual bool keepDraft(const std::string& text);
    // The draft kept last, or "".
    virtual std::string draft() const;

    // The one in use (the desktop's until the program sets another).
    static EditorFiles& current();
    static void setCurrent(std::unique_ptr<EditorFiles> files);

    // Where the desktop keeps the draft: the writable folder.
    static constexpr const char* kDraftFile = "editor-draft.json";
};
