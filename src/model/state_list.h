// The circular singly linked list that holds the drawn states still to be found.
#pragma once

#include "state_catalogue.h"

struct StateNode {
    StateNode* nextNode;
    StateId state;
};

// Empty exactly when head is null; then tail and cursor are null too.
// Otherwise the ring runs from head in append order and tail->nextNode is head.
// Each node is allocated by append and freed by remove.
struct StateList {
    StateNode* head;
    StateNode* tail;
    StateNode* cursor;

    // Adds a node after the tail; the cursor rests on it.
    void append(StateId state);
    // Walks the ring once from head. On a hit the cursor rests on the first node holding
    // the state; on a miss in a non-empty list it rests on head.
    bool find(StateId state);
    // Unlinks and frees the first node holding the state; the cursor rests on its successor
    // (null once the list is empty, head when the state was absent).
    void remove(StateId state);
};
