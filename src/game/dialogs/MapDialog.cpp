/*
 * Builds a scrolling list of level groups and moves the player to the first level of the one
 * tapped. init() asks makeGroups for plain data, then turns each group into a row of sprites and a
 * landmark node inside one tall container, with row 0 at the bottom. A tap on an unlocked landmark
 * goes to jumpTo, which closes the dialog, changes the current level and then tells the host
 * through onJumpCallback. The show and close actions are relative moves, so they rely on
 * onBeforeShow having parked the dialog one screen width to the right.
 */
#include "game/dialogs/MapDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/dialogs/DialogUi.h"
#include "game/level/LevelManager.h"
#include "game/scenes/ScaledLayer.h"
#include "game/services/GameData.h"

// The last group may be short. For 40 levels and top level 20 the groups are 1-15, 16-30 and
// 31-40, the last with a count of 10; the first two are unlocked because 20 has reached 1 and 16
// but not 31.
std::vector<MapDialog::Group> MapDialog::makeGroups(int levels, int topLevel) {
    std::vector<Group> groups;
    GameData* data = GameData::getInstance();
    for (int first = 1; first <= levels; first += kGroupSize) {
        Group g;
        g.first = first;
        g.count = std::min(kGroupSize, levels - first + 1);
        g.last = first + g.count - 1;
        g.unlocked = topLevel >= first;
        g.stars = 0;
        // Stars are summed over the whole unlocked group, including levels the player has not
        // reached yet. Locked groups skip the lookups and stay at 0.
        if (g.unlocked) {
            for (int level = first; level <= g.last; ++level)
                g.stars += data->getLevelStar(level);
        }
        groups.push_back(g);
    }
    return groups;
}

float MapDialog::getScrollPercent(int topLevel, int groupCount) {
    // The cast to float matters: integer division would turn 20 / 15 into 1 before ceil could
    // round it up to group 2. Level 15 still belongs to group 1.
    const int group = static_cast<int>(std::ceil(topLevel / static_cast<float>(kGroupSize)));
    // 100 is the bottom of the list, where the first group sits. Top level 20 with 3 groups gives
    // 100 - 1 / 4 * 100 = 75. The divisor is one more than the group count, like the row count of
    // the inner container, so it is not zero even for an empty pack.
    return 100.0f - (group - 1) / static_cast<float>(groupCount + 1) * 100.0f;
}

MapDialog* MapDialog::create() {
    auto* dialog = new (std::nothrow) MapDialog();
    return pro::ui::adopt(dialog, dialog && dialog->init());
}

// Returns false without a layout or a scroll view, and create() then destroys the dialog and gives
// null.
bool MapDialog::init() {
    initWithMask(true, engine::Color4B(0, 0, 0, 180));
    closeOnBackKey = true;
    closeOnTouchOutside = true;
    pro::DialogLayout layout = pro::ui::loadLayout("scene/MapDlgNew.csb");
    if (!layout.root)
        return false;
    addChild(layout.root);

    engine::Node* closeButton = pro::ui::find(layout.root, "btn_close");
    pro::ScaledLayer::adjustNodeScale(closeButton, pro::ScaleMode::Fit);
    pro::ui::bindClose(this, closeButton);

    auto* scroll = dynamic_cast<engine::ScrollView*>(pro::ui::find(layout.root, "scroll"));
    if (!scroll) {
        engine::logf(engine::LogLevel::Warn, "Dialog", "scene/MapDlgNew.csb: no scroll view");
        return false;
    }
    const int levels = pro::LevelManager::getInstance()->getLevelCount();
    const int top = GameData::getInstance()->_topLevel;
    const std::vector<Group> groups = makeGroups(levels, top);
    const int n = static_cast<int>(groups.size());
    // Kept as a fraction, unlike n: 40 levels make 2.67 groups here but 3 rows.
    const float g = levels / static_cast<float>(kGroupSize);
    // One row more than there are groups, because a row's plate and line sit on its upper edge and
    // the top one needs room above it.
    const engine::Size inner(450.0f, (n + 1) * kRowHeight);
    scroll->setContentSize(engine::Size(450.0f, 1280.0f));
    scroll->setInnerContainerSize(inner);
    engine::Node* container = engine::Node::create();
    container->setContentSize(inner);
    scroll->addChild(container);

    // For 40 levels: 2.67 * 220 / 124 is 4.73, rounded up to 5, plus 3 makes 8 slices. The extra
    // ones carry the strip on above the last group.
    const int slices = static_cast<int>(std::ceil(g * kRowHeight / kSliceHeight)) + 3;
    for (int i = 0; i < slices; ++i) {
        engine::Sprite* slice =
            engine::Sprite::createWithSpriteFrameName("images/mapnav/slide_scene_slice.png");
        if (!slice)
            continue;
        slice->setPosition(80.0f, kSliceHeight * i);
        container->addChild(slice);
    }

    // Row k spans 220 * k to 220 * (k + 1) from the bottom. Row 1 has its road at 220, its
    // landmark at 330 and its line and plate at 440.
    for (int k = 0; k < n; ++k) {
        const Group& group = groups[k];
        const float rowTop = kRowHeight * (k + 1);
        if (engine::Sprite* line =
                engine::Sprite::createWithSpriteFrameName("images/mapnav/map_line.png")) {
            line->setScaleX(1.7f);
            line->setPosition(80.0f, rowTop);
            container->addChild(line);
        }

        pro::DialogLayout nav = pro::ui::loadLayout("scene/MapNavNode.csb");
        if (nav.root) {
            nav.root->setPosition(-10.0f, kRowHeight * k + 110.0f);
            // Landmarks and plates use z-order 1, so the slices, lines and roads at 0 stay behind
            // them even when a later row adds more.
            container->addChild(nav.root, 1);
        }

        if (engine::Sprite* plate =
                engine::Sprite::createWithSpriteFrameName("images/mapnav/map_level.png")) {
            // Plates swing from side to side: even rows at 170, odd rows at 250.
            plate->setPosition(k % 2 == 1 ? 250.0f : 170.0f, rowTop);
            container->addChild(plate, 1);
            char text[48];
            std::snprintf(text, sizeof text, "%d", group.last);
            engine::TextBMFont* label = engine::TextBMFont::create(text, "fonts/fnt_common.fnt");
            label->setName("lbl_last");
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            const engine::Size size = plate->getContentSize();
            label->setPosition(size.width * 0.5f, size.height * 0.5f);
            // Three digits are drawn a little smaller to fit the plate.
            if (group.last > 99)
                label->setScale(0.9f);
            plate->addChild(label);
        }

        // When the row's layout failed to load, nav.root is null and so is the landmark; the
        // helpers ignore null, so the row keeps its line, plate and road.
        engine::Node* landmark = pro::ui::find(nav.root, "btn_mapnav");
        char frame[64];
        // Five pictures repeat: rows 0 to 4 use 1 to 5, and row 5 starts again at 1.
        std::snprintf(frame, sizeof frame, "images/mapnav/BC_landmark_symbol_%d.png", k % 5 + 1);
        pro::ui::setFrame(landmark, frame);

        // The digit tells unlocked (1) from locked (0) and the letter alternates by row: an
        // unlocked row 1 takes map_road_1b.png.
        std::snprintf(frame, sizeof frame, "images/mapnav/map_road_%d%c.png",
                      group.unlocked ? 1 : 0, k % 2 == 0 ? 'a' : 'b');
        if (engine::Sprite* road = engine::Sprite::createWithSpriteFrameName(frame)) {
            road->setName("road");
            road->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            road->setPosition(200.0f, kRowHeight * k);
            container->addChild(road);
        }

        char stars[48];
        // Three stars per level, so a full group shows a maximum of 45 and a last group of 10
        // levels shows 30.
        std::snprintf(stars, sizeof stars, "%d / %d", group.stars, 3 * group.count);
        pro::ui::setText(pro::ui::find(pro::ui::find(nav.root, "label_star"), "lbl_starnumber"),
                         stars);
        pro::ui::setEnabled(landmark, group.unlocked);
        // A locked landmark keeps its picture, dimmed.
        if (landmark && !group.unlocked)
            landmark->setColor(engine::Color3B(120, 120, 130));
        if (group.unlocked) {
            // The number is copied for the click action, since the group list is local to init().
            const int first = group.first;
            pro::ui::onClickPulse(landmark, [this, first] { jumpTo(first); });
        }
    }
    // Done last, because a percentage only has a meaning once the inner container has its full
    // height.
    scroll->jumpToPercentVertical(getScrollPercent(top, n));
    return true;
}

// The dialog closes in either case, but the callback runs only if the level manager accepts the
// level, so the host is not told of a jump that did not happen.
void MapDialog::jumpTo(int first) {
    close(nullptr);
    if (!pro::LevelManager::getInstance()->setCurrentLevel(first))
        return;
    if (onJumpCallback)
        onJumpCallback(first);
}

// Sets the start point for the show action: from x = width, a move by -width ends exactly at 0.
void MapDialog::onBeforeShow() {
    setPosition(engine::Director::getInstance()->getWinSize().width, 0.0f);
}

engine::FiniteTimeAction* MapDialog::getDefaultShowAction() {
    const float width = engine::Director::getInstance()->getWinSize().width;
    return engine::EaseBounceIn::create(
        engine::MoveBy::create(kSlideSeconds, engine::Vec2(-width, 0.0f)));
}

// Mirrors the show action: the same distance to the right takes the dialog from 0 back off the
// screen.
engine::FiniteTimeAction* MapDialog::getDefaultCloseAction() {
    const float width = engine::Director::getInstance()->getWinSize().width;
    return engine::EaseBounceOut::create(
        engine::MoveBy::create(kSlideSeconds, engine::Vec2(width, 0.0f)));
}
