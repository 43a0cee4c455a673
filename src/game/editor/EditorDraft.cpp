/*
 * Sets up a new level's values and turns a draft into text and back, so that it outlasts the
 * session. Keeping goes from keptDraftText() to EditorFiles, and reading from EditorFiles to
 * parseKeptDraft(), which undoes what the first wrote.
 */
#include "game/editor/EditorDraft.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/editor/EditorFiles.h"
#include "game/editor/LevelFile.h"

namespace editor {

LevelDraft newLevelDraft() {
    LevelDraft d;
    d.height = 9;
    d.width = 9;
    d.moveCount = 20;
    d.targets[0] = {1, 20};
    d.targets[1] = {0, 0};
    d.scores[0] = 1000;
    d.scores[1] = 2000;
    d.scores[2] = 3000;
    d.colorMask = 0b1111;
    return d;
}

std::string keptDraftText(const LevelDraft& draft, const std::string& path, int number) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("path");
    w.String(path.c_str(), rapidjson::SizeType(path.size()));
    w.Key("number");
    w.Int(number);
    w.EndObject();
    // {"levels": [...]} with the editor's own key after it.
    std::string text = draft.toFileText();
    // Cuts the text at its last closing brace, adds the key and closes the object again, so
    // {"levels": [...]} gains an "editor" member holding, say, {"path":"a.json","number":3}. The
    // path went through the writer, so quotes and backslashes in it are escaped.
    const size_t end = text.rfind('}');
    return text.substr(0, end) + ",\n\"editor\": " + buffer.GetString() + "}\n";
}

KeptDraft parseKeptDraft(const std::string& text) {
    KeptDraft kept;
    if (text.empty())
        return kept;
    OpenedLevel opened;
    // A true result means the text could not be read as a level, and `found` stays false.
    if (LevelFile::readText(text, EditorFiles::kDraftFile, 1, opened))
        return kept;
    kept.found = true;
    kept.draft = opened.draft;
    rapidjson::Document doc;
    // Parsed a second time for the "editor" key alone. A missing or mistyped entry, or a number
    // below 1, leaves the default: an empty path and level 1.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!doc.HasParseError() && doc.IsObject()) {
        auto e = doc.FindMember("editor");
        if (e != doc.MemberEnd() && e->value.IsObject()) {
            auto p = e->value.FindMember("path");
            if (p != e->value.MemberEnd() && p->value.IsString())
                kept.path = p->value.GetString();
            auto n = e->value.FindMember("number");
            if (n != e->value.MemberEnd() && n->value.IsInt() && n->value.GetInt() >= 1)
                kept.number = n->value.GetInt();
        }
    }
    return kept;
}

void keepDraft(EditorFiles& files, const LevelDraft& draft, const std::string& path, int number) {
    files.keepDraft(keptDraftText(draft, path, number));
}

KeptDraft readKeptDraft(const EditorFiles& files) {
    return parseKeptDraft(files.draft());
}

}  // namespace editor
