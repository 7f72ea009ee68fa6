#include "round.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

namespace {

// While a test sets it, the calendar clock stands still at this second; -1: the real clock.
long long fixedSecond = -1;

} // namespace

// The model's draw reads the calendar clock through time(); this program's own definition
// stands in for the C library's, so that a test can name the second.
extern "C" std::time_t time(std::time_t* out) noexcept {
    std::time_t now;
    if (fixedSecond >= 0) {
        now = static_cast<std::time_t>(fixedSecond);
    } else {
        std::timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (out != nullptr) {
        *out = now;
    }
    return now;
}

namespace {

// Sets the clock for one test and lets it run again when the test ends.
struct FixedClock {
    explicit FixedClock(long long second) { fixedSecond = second; }
    ~FixedClock() { fixedSecond = -1; }
    void set(long long second) { fixedSecond = second; }
};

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

// The round as the process holds it before its first game, with what differs on stderr.
bool roundIsAsAtStart() {
    bool empty = true;
    for (StateId slot : gameRound.drawnStates) {
        if (slot != 0) {
            std::fprintf(stderr, "a slot holds %d\n", slot);
            empty = false;
        }
    }
    if (gameRound.pending.head != nullptr || gameRound.pending.tail != nullptr ||
        gameRound.pending.cursor != nullptr) {
        std::fprintf(stderr, "pending is not empty\n");
        empty = false;
    }
    if (gameRound.errorCount != 0 || gameRound.hitCount != 0) {
        std::fprintf(stderr, "counters %d %d\n", gameRound.errorCount, gameRound.hitCount);
        empty = false;
    }
    return empty;
}

TEST(DrawRound, StartsFromAnEmptyRound) {
    // Asked in a fresh run of this program (the thread-safe death test style starts one), so
    // that no other test's draw can have filled the round first, whatever the test order.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::exit(roundIsAsAtStart() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// The five states drawn at a given calendar second. glibc's srand/rand are fixed, so these
// are facts, found once and written down.
struct Draw {
    long long second;
    StateId states[kRoundSize];
};

const Draw kDraws[] = {
    {1000, {3, 22, 18, 21, 19}},
    // The window tests' second.
    {1700000000, {2, 1, 21, 9, 5}},
    {2000000000, {21, 10, 2, 5, 8}},
    // Candidates 8, 7, 7, 23, 15, 9: the second 7 repeats slot 1 and is discarded.
    {1700000020, {8, 7, 23, 15, 9}},
    // Candidates 21, 13, 18, 13, 4, 21, 25: the second 13 repeats slot 1, the second 21 slot 0.
    {1700000027, {21, 13, 18, 4, 25}},
    // Only the low 32 bits of the second seed the generator: 2^32 + 1000 draws as 1000.
    {4294968296, {3, 22, 18, 21, 19}},
};

TEST(DrawRound, DrawsTheKnownStatesOfFixedSecondsIntoSlotsAndPendingInOrder) {
    FixedClock clock(0);
    for (const Draw& draw : kDraws) {
        SCOPED_TRACE(draw.second);
        clock.set(draw.second);
        drawRound();
        std::vector<StateId> expected(std::begin(draw.states), std::end(draw.states));
        EXPECT_EQ(drawn(), expected);
        EXPECT_EQ(pendingStates(), expected);
        ASSERT_NE(gameRound.pending.tail, nullptr);
        EXPECT_EQ(gameRound.pending.tail->state, draw.states[kRoundSize - 1]);
        EXPECT_EQ(gameRound.pending.cursor, gameRound.pending.tail);
    }
}

TEST(DrawRound, DrawsFiveDistinctStatesAtAnySecond) {
    FixedClock clock(0);
    for (long long second = 1700000000; second < 1700002000; ++second) {
        clock.set(second);
        drawRound();
        std::set<StateId> distinct(std::begin(gameRound.drawnStates),
                                   std::end(gameRound.drawnStates));
        EXPECT_EQ(distinct.size(), 5u) << second;
        for (StateId s : gameRound.drawnStates) {
            EXPECT_GE(s, 1) << second;
            EXPECT_LE(s, kStateCount) << second;
        }
        EXPECT_EQ(pendingStates(), drawn()) << second;
    }
}

TEST(DrawRound, ReplacesWhatALostGameLeftPendingAndKeepsTheCounters) {
    FixedClock clock(1700000000);
    drawRound();
    // A lost game: two found, three still pending, counters as the map screen left them.
    gameRound.pending.remove(gameRound.drawnStates[1]);
    gameRound.pending.remove(gameRound.drawnStates[3]);
    gameRound.errorCount = 4;
    gameRound.hitCount = 2;
    clock.set(2000000000);
    drawRound();
    EXPECT_EQ(pendingStates(), (std::vector<StateId>{21, 10, 2, 5, 8}));
    EXPECT_EQ(gameRound.errorCount, 4);
    EXPECT_EQ(gameRound.hitCount, 2);
    gameRound.errorCount = gameRound.hitCount = 0;
}

TEST(DrawRound, TheSameSecondGivesTheSameDrawAgain) {
    FixedClock clock(1700000027);
    drawRound();
    std::vector<StateId> first = drawn();
    clock.set(1000);
    drawRound();
    clock.set(1700000027);
    drawRound();
    EXPECT_EQ(drawn(), first);
}

} // namespace
