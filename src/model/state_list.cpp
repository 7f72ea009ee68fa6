#include "state_list.h"

void StateList::append(StateId state) {
    // The node exists before any link changes, so a failed allocation leaves the list whole.
    StateNode* node = new StateNode{nullptr, state};
    if (head == nullptr) {
        head = node;
        node->nextNode = node;
    } else {
        tail->nextNode = node;
        node->nextNode = head;
    }
    tail = node;
    cursor = node;
}

bool StateList::find(StateId state) {
    if (head == nullptr) {
        return false;
    }
    cursor = head;
    do {
        if (cursor->state == state) {
            return true;
        }
        cursor = cursor->nextNode;
    } while (cursor != head);
    return false;
}

// The list is singly linked, so the node before another is found by a walk from head.
static StateNode* predecessorOf(StateNode* head, StateNode* node) {
    StateNode* walk = head;
    while (walk->nextNode != node) {
        walk = walk->nextNode;
    }
    return walk;
}

void StateList::remove(StateId state) {
    if (!find(state)) {
        return;
    }
    StateNode* node = cursor;
    if (node == head) {
        if (node->nextNode == node) {
            head = tail = cursor = nullptr;
        } else {
            head = cursor = node->nextNode;
            tail->nextNode = head;
        }
    } else {
        StateNode* before = predecessorOf(head, node);
        before->nextNode = node->nextNode;
        if (node == tail) {
            tail = before;
        }
        cursor = node->nextNode;
    }
    delete node;
}
