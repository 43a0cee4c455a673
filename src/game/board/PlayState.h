// PlayState: whether the level is over, held or in bonus time.
//
// One per board, so two boards in one process never share it. The board sets `ended` on a
// win and runs bonus time while `bonusTime` holds; the in-level scene holds play
// (`paused`: a dialog, a tutorial, the failure sequence) and ends a lost level. The bot's
// drivers read it to know when a level is over.
#pragma once

struct PlayState {
    bool ended = false;      // the level is over (won, lost, or given up)
    bool paused = false;     // play is held: the board ignores frames and touches
    bool bonusTime = false;  // bonus time runs after a win
};
