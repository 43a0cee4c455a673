// The browser tests' view of the level editor, in the test page only (make test-web builds
// it; a published page has none): its state (gemlore_editor_state) and where to tap its
// cells, brushes and buttons (gemlore_editor_point), called through Module.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/core/Director.h"
#include "engine/ui/Button.h"
#include "game/editor/EditorBoardView.h"
#include "game/editor/EditorDialogs.h"
#include "game/editor/EditorPalette.h"
#include "game/editor/EditorSidePanels.h"
#include "game/editor/LevelEditorScene.h"

namespace {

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

extern "C" {

// The editor as the browser tests see it: {"revision", "modified", "file": the draft's file
// text, "status", "problems": [...], "difficulty": the panel's text, "estimate": {"state"
// (DifficultyEstimate::State), "generation", "runs", "noviceRuns", "wanted", "first" and
// "seconds" (from its start), "slice" (the longest a frame played for it, seconds)},
// "dialog": whether one is open, "playing": whether the in-level screen runs}; "null"
// without an editor.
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
    const DifficultyEstimate& d = e->shownEstimate();
    char estimate[256];
    std::snprintf(estimate, sizeof estimate,
                  "{\"state\":%d,\"generation\":%llu,\"runs\":%d,\"noviceRuns\":%d,"
                  "\"wanted\":%d,\"first\":%.4f,\"seconds\":%.4f,\"slice\":%.4f}",
                  int(d.state), static_cast<unsigned long long>(d.generation), d.mixed.runs,
                  d.novice.runs, d.runsWanted, d.secondsToFirst, d.seconds, d.longestSlice);
    text = "{\"revision\":" + std::to_string(e->document().revision()) +
           ",\"modified\":" + (e->document().isModified() ? "true" : "false") +
           ",\"file\":" + jsonString(e->document().draft().toFileText()) +
           ",\"status\":" + jsonString(e->status()) + ",\"problems\":" + problems +
           ",\"difficulty\":" + jsonString(e->difficultyView()->text()) +
           ",\"estimate\":" + estimate + ",\"dialog\":" + (e->dialog() ? "true" : "false") +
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
