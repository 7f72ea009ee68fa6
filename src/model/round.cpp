/*
 * Holds the game's state and starts a round by rejection sampling: a candidate already drawn is
 * thrown away and another taken.
 */
#include "round.h"

#include <cstdlib>
#include <ctime>

Round gameRound{};

void drawRound() {
    StateList& pending = gameRound.pending;
    while (pending.head != nullptr) {
        pending.remove(pending.head->state);
    }
    // Must come before the draw, or the last round's states would count as taken.
    for (StateId& slot : gameRound.drawnStates) {
        slot = 0;
    }
    std::srand(static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr))));
    // `next` advances only when a candidate is kept.
    for (int next = 0; next < kRoundSize;) {
        StateId candidate = std::rand() % kStateCount + 1;
        bool taken = false;
        // Free slots hold 0, which no candidate equals.
        for (StateId slot : gameRound.drawnStates) {
            taken = taken || slot == candidate;
        }
        if (!taken) {
            gameRound.drawnStates[next++] = candidate;
        }
    }
    for (StateId state : gameRound.drawnStates) {
        pending.append(state);
    }
}
