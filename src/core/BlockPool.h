#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

// Blocks of one size, handed out from slabs instead of the general heap. An answer of thousands
// of messages makes tens of thousands of tree nodes at once; pooling them roughly halves the cost
// of building and freeing the tree.
//
// Each thread takes and gives blocks through a BlockPool of its own, without a lock. The pools of
// one block size share a BlockDepot: a pool that holds more than it needs leaves blocks there,
// one that ends leaves all of them, and one that runs out takes from there before a new slab is
// made. So a tree read on one thread and freed on another (an answer read on a request's thread
// and kept by the window's) comes back into use rather than each thread's pool growing apart.
// Slabs live as long as the process, so a block may be released into any pool of its size, and a
// pool may end while its blocks are still in use.
class BlockDepot {
public:
    explicit BlockDepot(std::size_t blockSize, std::size_t blocksPerSlab = 512);
    BlockDepot(const BlockDepot&) = delete;
    BlockDepot& operator=(const BlockDepot&) = delete;

private:
    friend class BlockPool;
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chain {
        FreeBlock* first = nullptr;
        std::size_t count = 0;
    };

    // Free blocks left by pools, or a new slab's when none are left.
    Chain take();
    void leave(Chain chain);

    std::size_t blockSize_;
    std::size_t blocksPerSlab_;
    std::mutex lock_;
    std::vector<Chain> chains_;
};

class BlockPool {
public:
    explicit BlockPool(BlockDepot& depot) : depot_(depot) {}
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Inline, since a tree takes and gives a block for every node.
    void* allocate() {
        if (free_.count == 0)
            refill();
        BlockDepot::FreeBlock* block = free_.first;
        free_.first = block->next;
        --free_.count;
        // Freed blocks are scattered over the slabs, and each one's link is read only when the
        // one before it is taken: fetching the one after next now (the next one was fetched
        // when this one was taken) takes that wait out of a large tree's reading.
        if (free_.first)
            __builtin_prefetch(free_.first->next, 1);
        return block;
    }
    void release(void* block) {
        free_.first = new (block) BlockDepot::FreeBlock{free_.first};
        if (++free_.count == depot_.blocksPerSlab_)
            setAside();
    }

private:
    // Free blocks are kept in chains of up to a slab's worth: the one in use and one spare. A
    // full chain becomes the spare, the spare before it goes to the depot, so the pool never
    // holds more than two slabs' worth, and moving blocks never walks a chain.
    void refill();
    void setAside();

    BlockDepot& depot_;
    BlockDepot::Chain free_;
    BlockDepot::Chain spare_;
};
