/*
 * Keeps the statements of a chain in a trie whose nodes are shared between copies. A statement
 * gets a number when it is first put in, and that number's 4-bit digits, highest first, choose the
 * way down to the stored ticks. Each put builds new nodes along one path and swaps the root, so a
 * copy that holds the old root still sees its own set.
 */
#include "Script/Runtime/HoChainStatements.h"

HoChainStatements::HoChainStatements(const HoChainStatements& other)
    : numbers_(other.numbers_), root_(hold(other.root_)), levels_(other.levels_), aside_(other.aside_),
      asideSince_(other.asideSince_) {}

HoChainStatements& HoChainStatements::operator=(const HoChainStatements& other) {
    // Held before the old root is released: in a self-assignment the release could otherwise
    // delete the very nodes to be kept.
    Node* root = hold(other.root_);
    release(root_);
    root_ = root;
    numbers_ = other.numbers_;
    levels_ = other.levels_;
    aside_ = other.aside_;
    asideSince_ = other.asideSince_;
    return *this;
}

HoChainStatements::~HoChainStatements() {
    release(root_);
}

int64_t HoChainStatements::since(const void* statement) const {
    if (aside_ && statement == aside_)
        return asideSince_;
    if (!numbers_)
        return kNone;
    const auto found = numbers_->of.find(statement);
    // Numbered by another branch after this copy was made: beyond its trie.
    if (found == numbers_->of.end() || found->second >> (kBits * (levels_ + 1)))
        return kNone;
    const uint32_t number = found->second;
    const Node* node = root_;
    for (int level = levels_; node && level > 0; --level)
        node = node->below[(number >> (kBits * level)) & kMask];
    return node ? node->since[number & kMask] : kNone;
}

void HoChainStatements::add(const void* statement, int64_t since) {
    settle();
    aside_ = statement;
    asideSince_ = since;
}

void HoChainStatements::settle() {
    if (aside_)
        put(aside_, asideSince_);
    aside_ = nullptr;
}

void HoChainStatements::put(const void* statement, int64_t since) {
    if (!numbers_)
        numbers_ = std::make_shared<Numbers>();
    const uint32_t number = numbers_->of.try_emplace(statement, uint32_t(numbers_->of.size())).first->second;
    // With levels_ 0 the root covers numbers 0 to 15. Number 16 gives 16 >> 4 = 1, so a new root
    // goes on top and the old one becomes its way 0, where the smaller numbers keep their paths.
    while (number >> (kBits * (levels_ + 1))) {
        Node* grown = hold(new Node());
        grown->below[0] = root_; // the chain's hold passes to the new root
        root_ = grown;
        ++levels_;
    }
    Node* made = hold(with(root_, levels_, number, since));
    release(root_);
    root_ = made;
}

HoChainStatements::Node* HoChainStatements::with(const Node* node, int level, uint32_t number, int64_t since) {
    Node* copy = node ? new Node(*node) : new Node();
    // The copied count belongs to the old node's holders; the new one has none until its caller
    // holds it.
    copy->owners = 0;
    const uint32_t way = (number >> (kBits * level)) & kMask;
    if (level == 0)
        copy->since[way] = since;
    else
        copy->below[way] = with(copy->below[way], level - 1, number, since);
    // The copy points to the same children as the old node, so each gains an owner; the child just
    // made goes from 0 to 1.
    for (Node* below : copy->below)
        hold(below);
    return copy;
}

HoChainStatements::Node* HoChainStatements::hold(Node* node) {
    if (node)
        ++node->owners;
    return node;
}

void HoChainStatements::release(Node* node) {
    if (!node || --node->owners > 0)
        return;
    for (Node* below : node->below)
        release(below);
    delete node;
}
