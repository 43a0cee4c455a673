// EditorDraft: the level editor's new level, and the draft it keeps between sessions.
//
// The kept draft is a one-level file with one key more, "editor", naming the file the draft
// belongs to and its level number there; the loader, the generator and the balancer read
// only "levels", so the draft stays a level file like any other.
#pragma once

#include <string>

#include "game/editor/LevelDraft.h"

class EditorFiles;

namespace editor {

// A new level: a 9 x 9 board of cells with random gems, four colours, 20 moves, 20 gems of
// the first colour to collect and star scores that rise.
LevelDraft newLevelDraft();

struct KeptDraft {
    bool found = false;
    LevelDraft draft;
    std::string path;  // "" for a level never saved
    int number = 1;
};

// The kept draft's text for `draft` of the file at `path`, level `number`.
std::string keptDraftText(const LevelDraft& draft, const std::string& path, int number);
KeptDraft parseKeptDraft(const std::string& text);
// Keeps the draft through `files`; reads it back.
void keepDraft(EditorFiles& files, const LevelDraft& draft, const std::string& path, int number);
KeptDraft readKeptDraft(const EditorFiles& files);

}  // namespace editor
