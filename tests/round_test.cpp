/*
 * Tests drawRound through the global gameRound, which a draw fills with five distinct states, once
 * in drawnStates and once as the pending ring. The tests share that one round in a single process,
 * so what one leaves behind is there for the next. The real clock is used: tests that depend on
 * the second read it before and after drawing and try again if it moved.
 */
#include "round.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <vector>

namespace {

std::vector<StateId> pendingStates() {
    std::vector<StateId> states;
    const StateNode* node = gameRound.pending.head;
    if (node == nullptr) {
        return states;
    }
    do {
        states.push_back(node->state);
        node = node->nextNode;
    } while (node != gameRound.pending.head && states.size() < 100);
    return states;
}

std::vector<StateId> drawn() {
    return {std::begin(gameRound.drawnStates), std::end(gameRound.drawnStates)};
}

// Passes only if no draw has come before it in this process, so it must stay ahead of the tests
// that call drawRound.
TEST(DrawRound, StartsFromAnEmptyRound) {
    // Before the first game every slot is 0 and nothing is pending.
    for (StateId slot : gameRound.drawnStates) {
        EXPECT_EQ(slot, 0);
    }
    EXPECT_EQ(gameRound.pending.head, nullptr);
    EXPECT_EQ(gameRound.errorCount, 0);
    EXPECT_EQ(gameRound.hitCount, 0);
}

TEST(DrawRound, DrawsFiveDistinctStatesIntoSlotsAndPendingInOrder) {
    for (int game = 0; game < 50; ++game) {
        drawRound();
        std::set<StateId> distinct(std::begin(gameRound.drawnStates),
                                   std::end(gameRound.drawnStates));
        EXPECT_EQ(distinct.size(), 5u);
        for (StateId s : gameRound.drawnStates) {
            EXPECT_GE(s, 1);
            EXPECT_LE(s, kStateCount);
        }
        EXPECT_EQ(pendingStates(), drawn());
        // Each append moves the cursor to the new node, so after the last one it rests on the
        // tail.
        EXPECT_EQ(gameRound.pending.cursor, gameRound.pending.tail);
    }
}

TEST(DrawRound, ReplacesWhatALostGameLeftPendingAndKeepsTheCounters) {
    drawRound();
    // A lost game: two found, three still pending, counters as the map screen left them.
    gameRound.pending.remove(gameRound.drawnStates[1]);
    // Removing from pending leaves the slots alone, so they can still name the states to take out.
    gameRound.pending.remove(gameRound.drawnStates[3]);
    gameRound.errorCount = 4;
    gameRound.hitCount = 2;
    drawRound();
    // A leftover node from the first draw would make the pending sequence longer than the five
    // slots.
    EXPECT_EQ(pendingStates(), drawn());
    EXPECT_EQ(gameRound.errorCount, 4);
    EXPECT_EQ(gameRound.hitCount, 2);
    // drawRound does not clear the counters, so the test puts them back for whichever test runs
    // next.
    gameRound.errorCount = gameRound.hitCount = 0;
}

TEST(DrawRound, TheSameClockSecondGivesTheSameDraw) {
    // Retry across a second boundary rather than fake the clock.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::time_t before = std::time(nullptr);
        drawRound();
        std::vector<StateId> first = drawn();
        drawRound();
        std::vector<StateId> second = drawn();
        // An unchanged second means that both draws had the same seed; otherwise the pair proves
        // nothing and is drawn again.
        if (std::time(nullptr) == before) {
            EXPECT_EQ(first, second);
            return;
        }
    }
    FAIL() << "the clock never stayed on one second for two draws";
}

TEST(DrawRound, IsSeededWithTheCalendarSecond) {
    // The end-to-end tests fix the clock and predict the draw this way.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::time_t before = std::time(nullptr);
        drawRound();
        if (std::time(nullptr) != before) {
            continue;
        }
        // Reseeding restarts the sequence that the draw consumed. No other rand call may come
        // between here and the loop, or the candidates would shift.
        std::srand(static_cast<unsigned>(before));
        std::vector<StateId> expected;
        while (expected.size() < static_cast<size_t>(kRoundSize)) {
            // The remainder runs from 0 to kStateCount - 1, and adding 1 makes it a StateId, since
            // 0 means no state.
            StateId candidate = std::rand() % kStateCount + 1;
            bool repeat = false;
            for (StateId s : expected) {
                repeat = repeat || s == candidate;
            }
            // A repeat is dropped and the next number tried, so candidates 8, 7, 7, 23, 15, 9 give
            // 8, 7, 23, 15, 9.
            if (!repeat) {
                expected.push_back(candidate);
            }
        }
        EXPECT_EQ(drawn(), expected);
        return;
    }
    FAIL() << "the clock never stayed on one second for a draw";
}

} // namespace
