// ControlsHelp: the mouse, keyboard and game controller controls, as `gemlore --help` lists
// them after the options (the README and the manual list the same).
#pragma once

namespace app {

inline constexpr const char* kControlsHelp = R"(Controls:
  Mouse       drag a gem towards a neighbour, or click it and then the neighbour, to swap;
              wheel scrolls the map; right button is back
  Keyboard    arrows move the board's cursor (or the focus of dialog and map buttons;
              past the board's edge to the boosters and the pause button); Space/Enter
              picks a gem (an arrow then swaps it) or presses the button; Esc back and
              pause; H a hint at once; F11 or Alt+Enter full screen
  Controller  d-pad/left stick move; A picks, swaps and presses; B back; Start pauses
Saves: $XDG_DATA_HOME/gemlore (else ~/.local/share/gemlore); see also man 6 gemlore)";

}  // namespace app
