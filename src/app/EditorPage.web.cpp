// The level editor's page glue: downloads, uploads and the kept draft (EditorPage.h).
#include "app/EditorPage.h"

#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>

#include "app/WebPage.h"
#include "game/editor/EditorFiles.h"

namespace {

// The page's functions (editor.html): a Blob downloaded under `name`, and a file picker
// whose choice comes back through gemlore_editor_file.
// clang-format off  (the bodies are JavaScript)
EM_JS(void, editor_download, (const char* name, const char* text), {
    if (typeof gemloreEditorDownload == "function")
        gemloreEditorDownload(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, editor_upload, (), {
    if (typeof gemloreEditorUpload == "function")
        gemloreEditorUpload();
});
// clang-format on

std::function<void(const std::string&, const std::string&)> s_uploaded;

class PageEditorFiles : public EditorFiles {
public:
    bool hasPaths() const override { return false; }
    void download(const std::string& name, const std::string& text) override {
        editor_download(name.c_str(), text.c_str());
    }
    void upload(std::function<void(const std::string&, const std::string&)> done) override {
        s_uploaded = std::move(done);
        editor_upload();
    }
    bool keepDraft(const std::string& text) override {
        const bool kept = EditorFiles::keepDraft(text);
        app::web::saveFilesNow();  // into IndexedDB: a reload finds it
        return kept;
    }
};

}  // namespace

namespace app::web {

void useEditorPage() {
    EditorFiles::setCurrent(std::make_unique<PageEditorFiles>());
}

}  // namespace app::web

extern "C" {

// A file the player picked for the editor (its name and text).
EMSCRIPTEN_KEEPALIVE void gemlore_editor_file(const char* name, const char* text) {
    auto done = std::move(s_uploaded);
    s_uploaded = nullptr;
    if (done && name && text)
        done(name, text);
}

}  // extern "C"
