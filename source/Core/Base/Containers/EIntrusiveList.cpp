/*
 * Links nodes through pointers they carry themselves, so linking allocates nothing. A node's list
 * pointer decides membership; removal walks from the first node to find the one before it.
 */
#include "Core/Base/Containers/EIntrusiveList.h"

EIntrusiveNode::~EIntrusiveNode() {
    if (list_)
        list_->remove(this);
}

void EIntrusiveList::append(EIntrusiveNode* node) {
    if (!node)
        return;
    // Holds for this same list too: a node appended again moves to the end.
    if (node->list_)
        node->list_->remove(node);
    node->list_ = this;
    node->next_ = nullptr;
    if (last_)
        last_->next_ = node;
    else
        first_ = node;
    last_ = node;
}

bool EIntrusiveList::remove(EIntrusiveNode* node) {
    if (!node || node->list_ != this)
        return false;
    EIntrusiveNode* previous = nullptr;
    for (EIntrusiveNode* at = first_; at; previous = at, at = at->next_) {
        if (at != node)
            continue;
        if (previous)
            previous->next_ = at->next_;
        else
            first_ = at->next_;
        // When the only node goes, previous is null, so both ends become null.
        if (last_ == at)
            last_ = previous;
        break;
    }
    node->list_ = nullptr;
    node->next_ = nullptr;
    return true;
}

void EIntrusiveList::clear() {
    while (EIntrusiveNode* node = first_) {
        // Read next_ before it is wiped below, or the walk loses the rest.
        first_ = node->next_;
        node->list_ = nullptr;
        node->next_ = nullptr;
    }
    last_ = nullptr;
}
