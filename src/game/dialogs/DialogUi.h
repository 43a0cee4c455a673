// DialogUi: the small shared steps of every dialog: loading its layout file, finding the
// named children, writing texts and frames, and wiring buttons the one way the game does
// (button sound, click pulse, then the action).
//
// Every helper accepts a null node and then does nothing, so a layout that lacks an
// optional child leaves that part of the dialog out instead of crashing. Nodes are owned by
// the scene graph; nothing here keeps a pointer.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class Node;
class Timeline;
}  // namespace engine

class Level;

namespace pro {

class Popup;

// A loaded layout: its root (autoreleased until added) and its timeline (retained by the
// root's action when played; null for a file without one).
struct DialogLayout {
    engine::Node* root = nullptr;
    engine::Timeline* timeline = nullptr;
};

namespace ui {

// Loads "scene/....csb"; a file that cannot be loaded gives one log line and a null root.
DialogLayout loadLayout(const std::string& file);

// The first node named `name` under `root`: direct children first, then each subtree.
engine::Node* find(engine::Node* root, const std::string& name);
// A path of names from `root`, "view1/item2/button"; each step searched recursively.
engine::Node* findPath(engine::Node* root, const std::string& path);

// The text of a Text, TextBMFont, Label or a Button's title.
void setText(engine::Node* node, const std::string& text);
std::string getText(engine::Node* node);
// The picture of a Sprite, an ImageView or a Button's normal look, by frame or file name.
void setFrame(engine::Node* node, const std::string& frame);

// Widget switches; a node that is not a widget is always "enabled".
void setEnabled(engine::Node* node, bool enabled);
// Makes a widget its dialog's main action: the first key lands on it (Widget::setFirstFocus).
void setFirstFocus(engine::Node* node);
bool isEnabled(engine::Node* node);

// Calls `action` on every click of the widget `node`.
void onClick(engine::Node* node, std::function<void()> action);
// Button sound, the click pulse on the button, then `then` when the pulse ends.
void onClickPulse(engine::Node* node, std::function<void()> then);
// A close button: sound, pulse, close(null).
void bindClose(Popup* dialog, engine::Node* button);
// A listener button: sound, pulse, then close(null) and the listener when it is set.
void bindListener(Popup* dialog, engine::Node* button, std::function<void()> listener);

// A volume slider: starts at volume x 100 and sets volume = percent / 100 through `apply`
// on percent changes, ball down and ball up (not on a cancelled slide); `released`, when
// set, runs after the ball is let go.
void bindVolumeSlider(engine::Node* slider, float volume, std::function<void(float)> apply,
                      std::function<void()> released = nullptr);

// What a target slot's "lbl_count" shows: the number the level asks for ("20", before the
// level), or what is left of it ("5/20", during it).
enum class TargetCounts { Required, Progress };

// Fills the "target%d" slots of `root` with the level's targets: one target goes to slot 0,
// two targets to slots 1 and 2. Each used slot is shown and its "img_icon" takes the
// target's own picture (a colour target its gem, as the target bar shows it) scaled to the
// box the layout gave it; its "lbl_count" shows the count.
void fillTargetSlots(engine::Node* root, const Level* level, TargetCounts counts);
// The slot number of target i (0-based) of a level with n targets.
int targetSlotNumber(int i, int n);

// "Level %d".
std::string levelCaption(int number);

// A dialog laid out as a column of rows: the children of `column` (each a row whose content
// height is its room) are stacked from the top in their order, skipping rows that are hidden
// or show nothing; `panel` (a scale-9 picture) is fitted round them with `topRoom` above and
// `bottomRoom` below, centred on `centreY`, and `header` (ribbon, title, close button) sits on
// the panel's top edge. So a row a set-up leaves out leaves no gap.
void stackColumn(engine::Node* panel, engine::Node* header, engine::Node* column, float centreY,
                 float topRoom, float bottomRoom);

// The end of every factory: `object` (from new (std::nothrow)) is handed to the reference
// counting when `initialised`, else destroyed; null in that case.
template <class T>
T* adopt(T* object, bool initialised) {
    if (!object)
        return nullptr;
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace ui
}  // namespace pro
