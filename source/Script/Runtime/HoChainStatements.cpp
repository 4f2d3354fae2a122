#include "Script/Runtime/HoChainStatements.h"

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
    const Node* node = root_.get();
    for (int level = levels_; node && level > 0; --level)
        node = node->below[(number >> (kBits * level)) & kMask].get();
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
    const uint32_t number = numbers_->of.emplace(statement, uint32_t(numbers_->of.size())).first->second;
    while (number >> (kBits * (levels_ + 1))) {
        auto grown = std::make_shared<Node>();
        grown->below[0] = std::move(root_);
        root_ = std::move(grown);
        ++levels_;
    }
    root_ = with(root_.get(), levels_, number, since);
}

std::shared_ptr<const HoChainStatements::Node> HoChainStatements::with(const Node* node, int level, uint32_t number,
                                                                       int64_t since) {
    auto copy = node ? std::make_shared<Node>(*node) : std::make_shared<Node>();
    const uint32_t way = (number >> (kBits * level)) & kMask;
    if (level == 0)
        copy->since[way] = since;
    else
        copy->below[way] = with(copy->below[way].get(), level - 1, number, since);
    return copy;
}
