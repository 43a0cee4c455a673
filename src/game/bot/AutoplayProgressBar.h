// AutoplayProgressBar: shows how far the bot has come, on standard error.
//
// On a terminal it redraws one bar in place (at most ten times a second); otherwise (a log
// file, a CI job) it writes a plain line every few seconds, so logs stay readable.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class AutoplayProgressBar {
public:
    // Draws to `out`; `terminal` picks the in-place bar over the periodic lines.
    AutoplayProgressBar(std::FILE* out, bool terminal);
    // For standard error, a bar when it is a terminal.
    static AutoplayProgressBar forStandardError();

    void update(int done, int total);
    // Ends the bar's line (or writes the last line).
    void finish(int done, int total);

    // "[#####     ] 12/40 playouts" with `width` cells of bar.
    static std::string formatBar(int done, int total, int width);

private:
    std::FILE* _out;
    bool _terminal;
    bool _drawn = false;
    std::chrono::steady_clock::time_point _last;
};
