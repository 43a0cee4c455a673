// EditorTexts: what the level editor says, in the player's language.
//
// Every text comes from the text tables (keys "editor_..."); texts with values hold "%d" or
// "%s" where they go, filled in order, or "%1" to "%9" where a language orders them otherwise. The
// loader's notes, the level checks' issues, the file errors, the brushes and the target kinds each
// get their sentence here, so the editor says in words what the game would do with the level.
#pragma once

#include <initializer_list>
#include <string>

#include "game/editor/EditorBrush.h"
#include "game/editor/LevelFile.h"
#include "game/level/LevelCheck.h"
#include "game/level/LevelNote.h"

namespace editor {

// The table's text for `key`.
std::string tr(const char* key);
// The text with each "%d" or "%s" replaced by the next of `values`, "\n" by a line break.
std::string fill(const char* key, std::initializer_list<std::string> values);
std::string fill(const std::string& text, std::initializer_list<std::string> values);
std::string num(int n);

// "Width", "Moves", ... for a key of the level format.
std::string fieldName(const std::string& key);
std::string describe(const LevelNote& note);
std::string describe(const LevelIssue& issue);
// Why `path` could not be opened or written.
std::string describe(const LevelFileError& error, const std::string& path);
// What a target code collects: "Crystals", "Gems of colour 3".
std::string targetName(int code);
// The brush as the status line names it: "Rock, 3 hits", "Gem, random colour".
std::string brushName(const EditorBrush& brush);

}  // namespace editor
