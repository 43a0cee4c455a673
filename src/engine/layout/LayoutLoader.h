// LayoutLoader: builds node trees and timelines from layout files (*.csb, see
// docs/layout-format.md).
//
// createNode() parses a file once (the parse is cached) and builds a fresh tree on every
// call; createTimeline() gives a fresh Timeline over the file's key frames, to run on that
// tree. A file that is missing, not JSON or without "root" gives one log line and null; a
// node with a bad part (unknown type, wrong value shape, missing image) is logged and built
// without that part. A nested "Layout" node gets its file's timeline attached, paused on
// frame 0, as an action tagged with the node's tag. Each node's "customProperty" text is
// kept with the node (getCustomProperty). Texts with a "textKey" are looked up through the
// text lookup the game installs (setTextLookup); the key stays with the node, so that
// retranslate() can give a built tree the texts of another language.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "engine/layout/Timeline.h"

namespace engine {

class LayoutLoader {
public:
    // A new tree (autoreleased), or null when the file cannot be read.
    static Node* createNode(const std::string& file);
    // A new timeline of the file (autoreleased, not running), or null when the file cannot be
    // read. A file without "timeline" gives an empty timeline (duration 0).
    static Timeline* createTimeline(const std::string& file);
    // Reads and parses the file into the shared cache without building anything, so the
    // first createNode or createTimeline of it costs no file read; false when it cannot be
    // read (logged as createNode would).
    static bool preload(const std::string& file);

    // The "customProperty" text of a node built from a layout file ("" otherwise).
    static std::string getCustomProperty(const Node* node);
    // The first node of that name under `root`: direct children first, then each subtree.
    static Node* findChildRecursive(Node* root, const std::string& name);

    // What a layout says about a node's text: its key in the text tables ("textKey" of
    // texts, "titleKey" of buttons); for a sample that the game replaces (a level caption
    // shown as "Level 1"), the number it is filled with ("textNumber") or "textSample".
    struct TextRef {
        std::string key;
        std::optional<int> number;
        bool sample = false;  // true as well when a number is given
    };
    // The text key of a node built from a layout file, or null.
    static const TextRef* getTextRef(const Node* node);

    // Looks up text-table keys, with the number for "%d" (and the plural form) when the
    // layout gives one; nothing found keeps the file's "text".
    using TextLookup =
        std::function<std::optional<std::string>(const std::string& key, std::optional<int>)>;
    static void setTextLookup(TextLookup lookup);
    // Gives every keyed text under `root` (samples aside) its key's current text, after the
    // language changed; returns how many texts were set.
    static int retranslate(Node* root);
    // Forgets every parsed file (after assets changed; tests).
    static void purgeCache();
};

}  // namespace engine
