/*
 * Hands out blocks from a linked list threaded through the free blocks themselves, adding a slab
 * when the list is empty. The list has no lock, so one pool must not be used by two threads at
 * once; only the slab register is shared.
 */
#include "core/BlockPool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

void* newSlab(std::size_t bytes) {
    static std::mutex lock;
    // Never destroyed, so the slabs stay reachable to the end: their blocks may be in use anywhere.
    static auto* slabs = new std::vector<void*>;
    void* slab = ::operator new(bytes);
    std::lock_guard<std::mutex> guard(lock);
    slabs->push_back(slab);
    return slab;
}

} // namespace

// A free block holds the list's link in its own bytes, so it can't be smaller than that link.
BlockPool::BlockPool(std::size_t blockSize, std::size_t blocksPerSlab)
    : blockSize_(std::max(blockSize, sizeof(FreeBlock))), blocksPerSlab_(blocksPerSlab) {}

void* BlockPool::allocate() {
    if (!free_) {
        char* slab = static_cast<char*>(newSlab(blockSize_ * blocksPerSlab_));
        // Runs backwards so that the slab's first block ends up at the head and blocks go out in
        // address order.
        for (std::size_t i = blocksPerSlab_; i-- > 0;)
            free_ = new (slab + i * blockSize_) FreeBlock{free_};
    }
    FreeBlock* block = free_;
    free_ = block->next;
    return block;
}

void BlockPool::release(void* block) {
    free_ = new (block) FreeBlock{free_};
}
