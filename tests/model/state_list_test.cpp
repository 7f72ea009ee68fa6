/*
 * Tests StateList, a singly linked ring with head, tail and cursor, in three ways. Random
 * operations run side by side on the list and on a vector with a cursor index, a table of edge
 * cases runs one operation each, and two tests follow individual nodes by address. checkRing ties
 * these together: it compares the links with the expected states and returns the cursor's position
 * for the caller to compare. Lists are emptied through remove at the end of a test.
 */
#include "state_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Checks the ring against the states it should hold, in append order, and returns the index
// of the cursor's node in that order (-1 when the list is empty).
int checkRing(const StateList& list, const std::vector<StateId>& expected) {
    if (expected.empty()) {
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.cursor, nullptr);
        return -1;
    }
    EXPECT_NE(list.head, nullptr);
    // EXPECT_NE does not leave the function, so this return keeps the walk from starting at a null
    // head.
    if (list.head == nullptr) {
        return -1;
    }
    int cursorIndex = -1;
    const StateNode* node = list.head;
    // The step count comes from the expected states, not from meeting head again, so a ring that
    // closes in the wrong place cannot keep the walk going.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node->state, expected[i]) << "at position " << i;
        // Compares addresses, not states, because twins hold the same state and the cursor must be
        // on the right one.
        if (node == list.cursor) {
            cursorIndex = static_cast<int>(i);
        }
        if (i + 1 == expected.size()) {
            EXPECT_EQ(node, list.tail);
        }
        node = node->nextNode;
    }
    // After exactly expected.size() steps the walk must be back at the start; a surplus node would
    // show up here.
    EXPECT_EQ(node, list.head) << "the ring must close on head";
    EXPECT_EQ(list.tail->nextNode, list.head);
    EXPECT_NE(cursorIndex, -1) << "cursor must be one of the list's nodes";
    return cursorIndex;
}

void empty(StateList& list) {
    // Relies on remove taking the match nearest head: asked for head's own state, it drops head
    // itself, so each pass shortens the ring by one.
    while (list.head != nullptr) {
        list.remove(list.head->state);
    }
}

TEST(StateList, MatchesReferenceModelOverRandomSequences) {
    // The fixed seed gives the same sequences on each run, so the sequence and step in a failure
    // message can be reproduced.
    std::mt19937 random(20261215);
    for (int sequence = 0; sequence < 300; ++sequence) {
        StateList list{};
        std::vector<StateId> model;
        // Mirrors the list's cursor as an index into model, with -1 for the null cursor of an
        // empty list.
        int modelCursor = -1;
        for (int step = 0; step < 60; ++step) {
            // Few distinct states, so that repeats and misses are common.
            StateId state = static_cast<StateId>(random() % 6 + 1);
            int operation = static_cast<int>(random() % 3);
            SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step << " op "
                                            << operation << " state " << state);
            size_t at = 0;
            // Finds the first match from the front, as the list does from head; at equals
            // model.size() on a miss.
            while (at < model.size() && model[at] != state) {
                ++at;
            }
            bool present = at < model.size();
            if (operation == 0) {
                list.append(state);
                model.push_back(state);
                modelCursor = static_cast<int>(model.size()) - 1;
            } else if (operation == 1) {
                EXPECT_EQ(list.find(state), present);
                if (!model.empty()) {
                    // A hit leaves the cursor on the found node and a miss sends it to head. On an
                    // empty list it stays null, hence the check around this line.
                    modelCursor = present ? static_cast<int>(at) : 0;
                }
            } else {
                list.remove(state);
                if (present) {
                    // Removing index 2 of three leaves two nodes, and 2 % 2 gives 0, the head;
                    // removing index 1 leaves the cursor at 1, on the node that followed.
                    model.erase(model.begin() + static_cast<long>(at));
                    // The successor of the removed node; the ring wraps to head.
                    modelCursor = model.empty() ? -1 : static_cast<int>(at % model.size());
                } else if (!model.empty()) {
                    modelCursor = 0;
                }
            }
            // Stops at the first difference, since later steps would build on a list and model
            // that no longer match.
            ASSERT_EQ(checkRing(list, model), modelCursor);
        }
        empty(list);
        checkRing(list, {});
    }
}

// The named shapes of the list, each as a fixture built by appends and one operation.
struct EdgeCase {
    const char* what;
    std::vector<StateId> appended;
    char operation; // 'f' find, 'r' remove
    // The state passed to the operation, not the one expected under the cursor afterwards.
    StateId state;
    // Compared for 'f' alone; the 'r' rows carry false as a filler.
    bool found;
    std::vector<StateId> after;
    int cursorAfter; // index into `after`, -1 for null
};

// GoogleTest finds this through the parameter's namespace and prints the case's words instead of
// its raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class StateListEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(StateListEdge, LeavesRingAndCursorAsExpected) {
    const EdgeCase& c = GetParam();
    StateList list{};
    for (StateId s : c.appended) {
        list.append(s);
    }
    if (c.operation == 'f') {
        EXPECT_EQ(list.find(c.state), c.found);
    } else {
        list.remove(c.state);
    }
    EXPECT_EQ(checkRing(list, c.after), c.cursorAfter);
    empty(list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateListEdge,
    testing::Values(EdgeCase{"find on empty", {}, 'f', 3, false, {}, -1},
                    EdgeCase{"remove on empty", {}, 'r', 3, false, {}, -1},
                    EdgeCase{"find absent in single", {7}, 'f', 3, false, {7}, 0},
                    EdgeCase{"find absent in longer", {7, 8, 9}, 'f', 3, false, {7, 8, 9}, 0},
                    EdgeCase{"find the tail", {7, 8, 9}, 'f', 9, true, {7, 8, 9}, 2},
                    EdgeCase{"find the middle", {7, 8, 9}, 'f', 8, true, {7, 8, 9}, 1},
                    EdgeCase{"remove the only node", {7}, 'r', 7, false, {}, -1},
                    EdgeCase{"remove head of two", {7, 8}, 'r', 7, false, {8}, 0},
                    EdgeCase{"remove tail of two", {7, 8}, 'r', 8, false, {7}, 0},
                    EdgeCase{"remove head of longer", {7, 8, 9}, 'r', 7, false, {8, 9}, 0},
                    EdgeCase{"remove tail of longer", {7, 8, 9}, 'r', 9, false, {7, 8}, 0},
                    EdgeCase{"remove middle", {7, 8, 9, 10}, 'r', 8, false, {7, 9, 10}, 1},
                    EdgeCase{"remove absent", {7, 8, 9}, 'r', 3, false, {7, 8, 9}, 0},
                    EdgeCase{"find first of twins", {7, 8, 7}, 'f', 7, true, {7, 8, 7}, 0},
                    EdgeCase{"remove first of twins", {8, 7, 9, 7}, 'r', 7, false, {8, 9, 7}, 1}),
    [](const testing::TestParamInfo<EdgeCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "find on empty"
        // becomes "find_on_empty". Two cases must not end up with the same name.
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values other than EOF,
            // and char may be signed.
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(StateList, RingsOfOneAndTwoLinkAsExpected) {
    StateList list{};
    list.append(4);
    StateNode* first = list.head;
    EXPECT_EQ(first->nextNode, first) << "a one-node ring points to itself";
    EXPECT_EQ(list.tail, first);
    EXPECT_EQ(list.cursor, first);

    list.append(5);
    StateNode* second = list.tail;
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(first->nextNode, second);
    EXPECT_EQ(second->nextNode, first);
    EXPECT_EQ(list.cursor, second);

    list.remove(4);
    // The second call is a miss on a list that now holds 5, and must leave that node linked to
    // itself.
    list.remove(4);
    EXPECT_EQ(list.head, second);
    EXPECT_EQ(second->nextNode, second);
    list.remove(5);
    EXPECT_EQ(list.head, nullptr);

    list.append(6); // an emptied list builds a one-node ring again
    EXPECT_EQ(list.head->nextNode, list.head);
    empty(list);
}

TEST(StateList, TwinsAreRemovedOneAtATimeNearestHeadFirst) {
    StateList list{};
    for (StateId s : {3, 5, 3}) {
        list.append(s);
    }
    // Kept by address to prove that the first removal takes the twin at head and leaves this node
    // in the ring, where find must then stop on it.
    StateNode* lastTwin = list.tail;
    list.remove(3);
    EXPECT_EQ(list.head->state, 5);
    EXPECT_TRUE(list.find(3));
    EXPECT_EQ(list.cursor, lastTwin);
    list.remove(3);
    EXPECT_FALSE(list.find(3));
    EXPECT_EQ(checkRing(list, {5}), 0);
    empty(list);
}

} // namespace
