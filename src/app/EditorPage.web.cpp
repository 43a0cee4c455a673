// The level editor's page glue: downloads, uploads and the kept draft (EditorPage.h), and
// the browser tests' view of the editor (gemlore_editor_state, gemlore_editor_point).
#include "app/EditorPage.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/WebPage.h"
#include "engine/core/Director.h"
#include "engine/ui/Button.h"
#include "game/editor/EditorBoardView.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorFiles.h"
#include "game/editor/EditorPalette.h"
#include "game/editor/EditorSidePanels.h"
#include "game/editor/LevelEditorScene.h"

namespace {

// The page's functions (editor.html): a Blob downloaded under `name`, and a file picker
// whose choice comes back through gemlore_editor_file.
EM_JS(void, editor_download, (const char* name, const char* text), {
    if (typeof gemloreEditorDownload == = "function")
        gemloreEditorDownload(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, editor_upload, (), {
    if (typeof gemloreEditorUpload == = "function")
        gemloreEditorUpload();
});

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

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

// Canvas pixels (y down) of a node's centre; "null" when it is not shown.
std::string canvasPoint(engine::Node* node) {
    if (!node || !node->isVisible())
        return "null";
    const engine::Size s = node->getContentSize();
    const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    const engine::Director* d = engine::Director::getInstance();
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", d->getFrameOrigin().x + p.x * d->getScaleX(),
                  d->getFrameOrigin().y + d->getFrameSize().height - p.y * d->getScaleY());
    return text;
}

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

// The editor as the browser tests see it: {"revision", "modified", "file": the draft's file
// text, "status", "problems": [...], "difficulty": the panel's text, "dialog": whether one
// is open, "playing": whether the in-level screen runs}; "null" without an editor.
EMSCRIPTEN_KEEPALIVE const char* gemlore_editor_state() {
    static std::string text;
    editor::LevelEditorScene* e = editor::LevelEditorScene::_instance;
    if (!e) {
        text = "null";
        return text.c_str();
    }
    std::string problems = "[";
    for (const std::string& line : e->problemsView()->lines())
        problems += (problems.size() > 1 ? "," : "") + jsonString(line);
    problems += "]";
    const bool playing = engine::Director::getInstance()->getRunningScene() != e->getParent();
    text = "{\"revision\":" + std::to_string(e->document().revision()) +
           ",\"modified\":" + (e->document().isModified() ? "true" : "false") +
           ",\"file\":" + jsonString(e->document().draft().toFileText()) +
           ",\"status\":" + jsonString(e->status()) + ",\"problems\":" + problems +
           ",\"difficulty\":" + jsonString(e->difficultyView()->text()) +
           ",\"dialog\":" + (e->dialog() ? "true" : "false") +
           ",\"playing\":" + (playing ? "true" : "false") + "}";
    return text.c_str();
}

// Where to tap, in canvas pixels: "cell:R:C", "brush:N" (the palette's entry N), "file:I"
// (the file buttons, New first), "play", "choice:I" (the open dialog's button I); "null".
EMSCRIPTEN_KEEPALIVE const char* gemlore_editor_point(const char* what) {
    static std::string text;
    editor::LevelEditorScene* e = editor::LevelEditorScene::_instance;
    const std::string name = what ? what : "";
    engine::Node* node = nullptr;
    if (e) {
        int a = 0, b = 0;
        if (std::sscanf(name.c_str(), "cell:%d:%d", &a, &b) == 2)
            node = e->boardView()->cellButton(pro::IntVec2(a, b));
        else if (std::sscanf(name.c_str(), "brush:%d", &a) == 1 && a >= 0 &&
                 a < editor::EditorPalette::kEntries)
            node = e->palette()->entryButton(editor::EditorPalette::Entry(a));
        else if (std::sscanf(name.c_str(), "file:%d", &a) == 1)
            node = e->fileButton(a);
        else if (name == "play")
            node = e->playButton();
        else if (std::sscanf(name.c_str(), "choice:%d", &a) == 1) {
            if (auto* q = dynamic_cast<editor::EditorQuestionDialog*>(e->dialog()))
                node = q->button(size_t(a));
            if (auto* p = dynamic_cast<editor::EditorPathDialog*>(e->dialog()))
                node = p->choiceButton(size_t(a));
        }
    }
    text = canvasPoint(node);
    return text.c_str();
}

}  // extern "C"
