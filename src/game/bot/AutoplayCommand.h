// AutoplayCommand: `gemlore --headless --autoplay ...`, the bot from the command line.
//
// Checks the options as typed (a level range "A-B", a policy name, positive counts) and
// runs the pool on the rules alone (RulesPlayoutDriver), or with --on-screen in the drawn
// in-level screen (ScenePlayoutDriver), with its progress bar and report. The asset search
// paths must be set before.
#pragma once

#include <cstdint>
#include <string>

struct AutoplayCommandLine {
    std::string levels = "1";
    int runs = 20;
    int jobs = 1;
    std::uint32_t seed = 0;
    std::string policy = "mixed";
    bool json = false;
    std::string playoutsFile;  // where to write one line per playout; empty: nowhere
    bool onScreen = false;     // play in the drawn in-level screen instead of the rules alone
};

// Plays and prints the report; returns the process exit code (2 for bad options, 1 when no
// level could be played).
int runAutoplayCommandLine(const AutoplayCommandLine& line);
