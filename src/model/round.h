// The game in progress: the five drawn states, the counters and the states still pending.
#pragma once

#include "state_list.h"

constexpr int kRoundSize = 5;
// The game is lost once errorCount exceeds this.
constexpr std::int32_t kErrorLimit = 3;

struct Round {
    StateId drawnStates[kRoundSize];
    std::int32_t errorCount;
    std::int32_t hitCount;
    StateList pending;
};

// The one game of the process: zero (no states, counters 0, empty list) before main runs.
extern Round gameRound;

// Empties pending, draws five different states seeded from the calendar clock's second,
// and appends them to pending in draw order. Leaves the counters alone.
void drawRound();
