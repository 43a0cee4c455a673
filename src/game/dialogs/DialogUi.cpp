/*
 * Gives the dialogs one set of steps for finding nodes, filling them in and wiring their input.
 * The lookups return null for a missing node, and the setters and click binders test the node's
 * type with dynamic_cast, which turns null into null, so a lookup can be passed straight to a
 * setter without a check in between. The click helpers build on each other: bindClose and
 * bindListener go through onClickPulse, which goes through onClick. Their callbacks hold raw
 * dialog pointers, so the dialog has to be alive when the pulse ends.
 */
#include "game/dialogs/DialogUi.h"

#include <cstdio>

#include "engine/core/Node.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "game/dialogs/Popup.h"
#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"
#include "game/scenes/Util.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

namespace pro::ui {

engine::Node* find(engine::Node* root, const std::string& name) {
    return root ? engine::LayoutLoader::findChildRecursive(root, name) : nullptr;
}

// Each name is searched below the node found for the one before, and the first miss ends the walk
// with null. For "view1/item2/button" (18 characters) start goes 0, 6, 12 and then 19, which is
// past the size and stops the loop.
engine::Node* findPath(engine::Node* root, const std::string& path) {
    engine::Node* node = root;
    size_t start = 0;
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        node = find(node, path.substr(start, slash - start));
        start = slash + 1;
    }
    return node;
}

void setText(engine::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<engine::Text*>(node))
        t->setString(text);
    else if (auto* b = dynamic_cast<engine::TextBMFont*>(node))
        b->setString(text);
    else if (auto* l = dynamic_cast<engine::Label*>(node))
        l->setString(text);
    else if (auto* button = dynamic_cast<engine::Button*>(node))
        button->setTitleText(text);
}

std::string getText(engine::Node* node) {
    if (auto* t = dynamic_cast<engine::Text*>(node))
        return t->getString();
    if (auto* b = dynamic_cast<engine::TextBMFont*>(node))
        return b->getString();
    if (auto* l = dynamic_cast<engine::Label*>(node))
        return l->getString();
    if (auto* button = dynamic_cast<engine::Button*>(node))
        return button->getTitleText();
    // Null, an untyped node and a node whose text is empty all give the same result, so callers
    // cannot tell them apart here.
    return "";
}

void setFrame(engine::Node* node, const std::string& frame) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        sprite->setSpriteFrame(frame);
    else if (auto* image = dynamic_cast<engine::ImageView*>(node))
        image->loadTexture(frame);
    else if (auto* button = dynamic_cast<engine::Button*>(node))
        button->loadTextureNormal(frame);
}

void setEnabled(engine::Node* node, bool enabled) {
    // The two switches are set together so that the widget's look follows whether it takes input.
    if (auto* widget = dynamic_cast<engine::Widget*>(node)) {
        widget->setEnabled(enabled);
        widget->setBright(enabled);
    }
}

void setFirstFocus(engine::Node* node) {
    if (auto* widget = dynamic_cast<engine::Widget*>(node))
        widget->setFirstFocus(true);
}

// A missing node counts as enabled too, so this cannot be used to test whether a button exists.
bool isEnabled(engine::Node* node) {
    auto* widget = dynamic_cast<engine::Widget*>(node);
    return !widget || widget->isEnabled();
}

void onClick(engine::Node* node, std::function<void()> action) {
    auto* widget = dynamic_cast<engine::Widget*>(node);
    if (!widget)
        return;
    // The listener owns the action. An empty std::function throws when called, hence the test at
    // click time.
    widget->addClickEventListener([action = std::move(action)](engine::Ref*) {
        if (action)
            action();
    });
}

void onClickPulse(engine::Node* node, std::function<void()> then) {
    // The captured node is the one that holds this listener, and a null node is turned away by
    // onClick before it could be used. `then` is passed on without being moved, so it is still
    // there for the next click.
    onClick(node, [node, then = std::move(then)] {
        SoundManager::playEffectSound(SoundManager::SoundEffect::Button);
        Util::doButtonClick(node, then);
    });
}

void bindClose(Popup* dialog, engine::Node* button) {
    onClickPulse(button, [dialog] { dialog->close(nullptr); });
}

void bindListener(Popup* dialog, engine::Node* button, std::function<void()> listener) {
    // The dialog is told to close before the listener runs, so whatever the listener opens or
    // starts comes after the close call.
    onClickPulse(button, [dialog, listener = std::move(listener)] {
        dialog->close(nullptr);
        if (listener)
            listener();
    });
}

void bindVolumeSlider(engine::Node* node, float volume, std::function<void(float)> apply,
                      std::function<void()> released) {
    auto* slider = dynamic_cast<engine::Slider*>(node);
    if (!slider)
        return;
    // Adding 0.5 rounds to the nearest percent: 0.256 becomes 26, where plain truncation would
    // give 25. The position is set before the listener is added, so setting it cannot call
    // `apply`.
    slider->setPercent(static_cast<int>(volume * 100.0f + 0.5f));
    slider->addEventListener([apply = std::move(apply), released = std::move(released)](
                                 engine::Ref* sender, engine::Slider::EventType type) {
        // Without `apply` the whole event is dropped, and `released` is not called either.
        if (type == engine::Slider::EventType::SlideBallCancel || !apply)
            return;
        // The new volume is applied before `released` runs, so a callback that stores the setting
        // sees the final value.
        apply(static_cast<engine::Slider*>(sender)->getPercent() / 100.0f);
        if (type == engine::Slider::EventType::SlideBallUp && released)
            released();
    });
}

// A single target uses slot 0; with three targets, i = 0, 1, 2 gives slots 1, 2, 3.
int targetSlotNumber(int i, int n) {
    return n == 1 ? i : i + 1;
}

void fillTargetSlots(engine::Node* root, const Level* level, TargetCounts counts) {
    if (!root || !level)
        return;
    const int n = level->targetCount;
    // The second bound keeps i within the level's target limit. Slots beyond the used ones are not
    // hidden here; they stay as the layout has them.
    for (int i = 0; i < n && i < Level::kMaxTargets; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "target%d", targetSlotNumber(i, n));
        engine::Node* slot = find(root, name);
        if (!slot)
            continue;
        slot->setVisible(true);
        const LevelTarget& work = level->workTargets[i];
        if (engine::Node* icon = find(slot, "img_icon")) {
            // Measured before the frame is replaced, because the new picture can change the icon's
            // size. A box 60 wide with a frame 80 wide gives a scale of 0.75.
            const engine::Size box = Util::getSize(icon);
            // A code outside the known range falls back to entry 0, which keeps the table index
            // valid.
            const int code = isTargetCode(work.code) ? work.code : 0;
            // The target bar's picture, not the dialog table's generic one: two colour
            // targets must not look alike.
            setFrame(icon, gInGameTargetSpriteFrameNames[code]);
            const engine::Size size = icon->getContentSize();
            // The icon fills the box the layout gave it, whatever the frame's own size.
            if (size.width > 0 && size.height > 0)
                icon->setScale(box.width / size.width, box.height / size.height);
        }
        char count[48];
        // `targets` holds the amount asked for and `workTargets` what is left of it, so 5 left of
        // 20 reads "5/20".
        if (counts == TargetCounts::Required)
            std::snprintf(count, sizeof count, "%d", level->targets[i].remaining);
        else
            std::snprintf(count, sizeof count, "%d/%d", work.remaining,
                          level->targets[i].remaining);
        setText(find(slot, "lbl_count"), count);
    }
}

namespace {

// A row that shows something: visible, and at least one child visible.
bool showsAnything(const engine::Node* row) {
    if (!row->isVisible())
        return false;
    for (const engine::Node* child : row->getChildren())
        if (child->isVisible())
            return true;
    // Reached when no child is visible: a row without children counts as content itself, while a
    // row whose children are all hidden does not.
    return row->getChildren().empty();
}

}  // namespace

// With centreY 640, topRoom 100, bottomRoom 60 and rows 80 and 120 high, the height is 360 and the
// top 820; the rows land at y 640 and 520, and the panel ends at 460. The same y values go to
// rows, panel and header unconverted, so their parents must share a vertical origin and scale.
// Rows are placed by their bottom edge and the panel by its middle.
void stackColumn(engine::Node* panel, engine::Node* header, engine::Node* column, float centreY,
                 float topRoom, float bottomRoom) {
    if (!column)
        return;
    float rows = 0;
    for (engine::Node* row : column->getChildren())
        if (showsAnything(row))
            rows += row->getContentSize().height;
    const float height = topRoom + rows + bottomRoom;
    const float top = centreY + height * 0.5f;
    float y = top - topRoom;
    // Uses the same test as the sum above; if the two differed, the rows would no longer fit the
    // panel's height.
    for (engine::Node* row : column->getChildren()) {
        if (!showsAnything(row))
            continue;
        y -= row->getContentSize().height;
        row->setPosition(row->getPositionX(), y);
    }
    if (panel) {
        panel->setContentSize(engine::Size(panel->getContentSize().width, height));
        panel->setPosition(panel->getPositionX(), centreY);
    }
    if (header)
        header->setPosition(header->getPositionX(), top);
}

// The text is made in the language current at the call, so a dialog has to ask again when the
// language changes.
std::string levelCaption(int number) {
    return Localization::getInstance()->format("level_caption", number);
}

DialogLayout loadLayout(const std::string& file) {
    DialogLayout layout;
    layout.root = engine::LayoutLoader::createNode(file);
    if (!layout.root) {
        engine::logf(engine::LogLevel::Warn, "Dialog", "%s: the dialog cannot be built",
                     file.c_str());
        return layout;
    }
    // Read only once the root exists, so a null root always comes with a null timeline.
    layout.timeline = engine::LayoutLoader::createTimeline(file);
    return layout;
}

}  // namespace pro::ui
