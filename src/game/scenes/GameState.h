// GameState: the three flags the in-level scene, the board and the in-level dialogs share.
//
// Plain statics read every frame on the main thread: the level is over (`_isEnded`), play
// is halted (`_isPaused`: a dialog, a tutorial, the failure sequence) and bonus time is
// running after a win (`_isBonusTime`). The scene sets them when a level starts; the board
// sets `_isEnded` on a win and runs bonus time while `_isBonusTime` holds.
#pragma once

struct GameState {
    static inline bool _isEnded = false;
    static inline bool _isPaused = false;
    static inline bool _isBonusTime = false;
};
