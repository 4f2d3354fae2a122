#pragma once

class EIntrusiveList;

// A node that an object carries to be linked into one EIntrusiveList at a time.
// A node that dies while linked takes itself out of its list.
class EIntrusiveNode {
public:
    EIntrusiveNode() = default;
    EIntrusiveNode(const EIntrusiveNode&) = delete;
    EIntrusiveNode& operator=(const EIntrusiveNode&) = delete;
    ~EIntrusiveNode();

    EIntrusiveList* list() const { return list_; }
    EIntrusiveNode* next() const { return next_; }

private:
    friend class EIntrusiveList;
    EIntrusiveList* list_ = nullptr;
    EIntrusiveNode* next_ = nullptr;
};

// A singly linked list of nodes it does not own (first and last kept for appending).
class EIntrusiveList {
public:
    EIntrusiveList() = default;
    EIntrusiveList(const EIntrusiveList&) = delete;
    EIntrusiveList& operator=(const EIntrusiveList&) = delete;
    ~EIntrusiveList() { clear(); }

    EIntrusiveNode* first() const { return first_; }
    EIntrusiveNode* last() const { return last_; }
    bool isEmpty() const { return first_ == nullptr; }

    // Appends node, first taking it out of any list that holds it.
    void append(EIntrusiveNode* node);
    // Takes node out when this list holds it; true when it did.
    bool remove(EIntrusiveNode* node);
    // Unlinks every node; each gets a null list and a null next.
    void clear();

private:
    EIntrusiveNode* first_ = nullptr;
    EIntrusiveNode* last_ = nullptr;
};
