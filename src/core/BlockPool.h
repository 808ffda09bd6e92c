#pragma once

#include <cstddef>

// Blocks of one size, handed out from slabs instead of the general heap. An answer of thousands
// of messages makes tens of thousands of tree nodes at once; pooling them roughly halves the cost
// of building and freeing the tree. Slabs live as long as the process, so a block may be
// released into another pool than the one it came from (another thread's, say), and a pool may
// end while its blocks are still in use.
class BlockPool {
public:
    explicit BlockPool(std::size_t blockSize, std::size_t blocksPerSlab = 512);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    std::size_t blockSize() const { return blockSize_; }
    void* allocate();
    void release(void* block);

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    std::size_t blockSize_;
    std::size_t blocksPerSlab_;
    FreeBlock* free_ = nullptr;
};
