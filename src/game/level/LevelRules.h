// LevelRules: a loaded level as the rules play it (rules::Setup, game/rules/Setup.h).
//
// The rules layer reads no pack and knows no CellInfo: the level's definition, as the
// loader derived it, is copied here once per level into plain values, and every play of it
// (the bot's playouts, an estimate, a drawn game) starts from that copy.
#pragma once

#include "game/rules/Setup.h"

class Level;

// The definition of `level` (its play state is not read: a play starts afresh).
rules::Setup rulesSetupOf(const Level& level);
