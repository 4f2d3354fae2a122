#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

// The statements a chain of blocking blocks ran (HoBlockingChain), each with the ticks the chain
// had held the game at its first block along it. A copy shares everything with the chain it was
// copied from; a statement added to a copy copies only the few nodes on its way down a trie (16
// ways a level, over the statement's number), so a block made costs the same however long its
// chain is, and blocks made beside each other (a loop that makes 10,000) share all the rest. The
// statement added last is kept aside until settle: a block that makes no block never copies a
// node.
class HoChainStatements {
public:
    static constexpr int64_t kNone = -1;

    HoChainStatements() = default;
    HoChainStatements(const HoChainStatements& other);
    HoChainStatements& operator=(const HoChainStatements& other);
    ~HoChainStatements();

    // The ticks held at the statement's first block along this chain; kNone when there is none.
    int64_t since(const void* statement) const;
    // Notes the statement's first block along this chain, at since ticks held.
    void add(const void* statement, int64_t since);
    // Puts the statement kept aside into the trie: done once to the chain of a block running
    // before copies are taken from it, which then share those nodes.
    void settle();
    // Whether no blocking block led to this chain.
    bool empty() const { return !root_ && !aside_; }

private:
    static constexpr int kBits = 4;
    static constexpr uint32_t kMask = (1u << kBits) - 1;

    // A number for each statement any branch of the chain ran (compared, never followed), so
    // that the trie is indexed densely; shared by every copy, branches included. A chain is
    // copied, changed and dropped only on the thread that runs its scene's scripts, so neither
    // this nor the nodes' counts need a lock.
    struct Numbers {
        std::unordered_map<const void*, uint32_t> of;
    };
    // Never changed once made but for owners, the chains and nodes that hold it.
    struct Node {
        Node() { since.fill(kNone); }
        int32_t owners = 0;
        std::array<Node*, 1u << kBits> below{}; // above the last level; held
        std::array<int64_t, 1u << kBits> since; // on the last level
    };

    static Node* hold(Node* node);
    static void release(Node* node);
    // A new node: node (null: an empty one) with the number's since on its way down.
    static Node* with(const Node* node, int level, uint32_t number, int64_t since);
    // Adds the statement to the trie.
    void put(const void* statement, int64_t since);

    std::shared_ptr<Numbers> numbers_;
    Node* root_ = nullptr;        // held
    int levels_ = 0;              // below the root
    const void* aside_ = nullptr; // the statement added last, not in the trie yet
    int64_t asideSince_ = 0;
};
