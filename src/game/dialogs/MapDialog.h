// MapDialog: jumps along the level map by groups of 15 levels.
//
// Slides in from the right over the map and lists one landmark per group (group 0 at the
// bottom): the group's last level number, the stars earned out of the possible ones, and a
// road drawn unlocked once the player has reached the group's first level. Tapping an
// unlocked landmark closes the dialog and makes the group's first level current; the map
// then shows it through onJumpCallback (its refresh). A touch on the dimmed area or the back
// key closes the dialog.
#pragma once

#include <functional>
#include <vector>

#include "game/dialogs/Popup.h"

class MapDialog : public pro::Popup {
public:
    static constexpr int kGroupSize = 15;
    static constexpr float kRowHeight = 220.0f;
    static constexpr float kSliceHeight = 124.0f;

    struct Group {
        int first;  // first level
        int last;   // last level
        int count;  // levels in the group
        int stars;  // stars earned (0 while locked)
        bool unlocked;
    };
    // The groups of a pack of `levels` levels for a player whose top level is `topLevel`.
    static std::vector<Group> makeGroups(int levels, int topLevel);
    // The vertical scroll percentage that brings the player's group into view.
    static float getScrollPercent(int topLevel, int groupCount);

    static MapDialog* create();
    bool init() override;

    void onBeforeShow() override;
    engine::FiniteTimeAction* getDefaultShowAction() override;
    engine::FiniteTimeAction* getDefaultCloseAction() override;

    // Closes the dialog and makes level `first` current (an unlocked landmark's tap).
    void jumpTo(int first);

    std::function<void(int level)> onJumpCallback;  // the map shows the new current level
};
