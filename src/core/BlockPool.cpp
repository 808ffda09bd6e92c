#include "core/BlockPool.h"

#include <algorithm>
#include <new>
#include <utility>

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

BlockDepot::BlockDepot(std::size_t blockSize, std::size_t blocksPerSlab)
    : blockSize_(std::max(blockSize, sizeof(FreeBlock))), blocksPerSlab_(blocksPerSlab) {}

BlockDepot::Chain BlockDepot::take() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!chains_.empty()) {
            const Chain chain = chains_.back();
            chains_.pop_back();
            return chain;
        }
    }
    char* slab = static_cast<char*>(newSlab(blockSize_ * blocksPerSlab_));
    Chain chain{nullptr, blocksPerSlab_};
    for (std::size_t i = blocksPerSlab_; i-- > 0;)
        chain.first = new (slab + i * blockSize_) FreeBlock{chain.first};
    return chain;
}

void BlockDepot::leave(Chain chain) {
    if (chain.count == 0)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    chains_.push_back(chain);
}

BlockPool::~BlockPool() {
    depot_.leave(free_);
}

void* BlockPool::allocate() {
    if (free_.count == 0)
        free_ = depot_.take();
    BlockDepot::FreeBlock* block = free_.first;
    free_.first = block->next;
    --free_.count;
    return block;
}

void BlockPool::release(void* block) {
    free_.first = new (block) BlockDepot::FreeBlock{free_.first};
    ++free_.count;
    // Past two slabs' worth, one slab's worth goes to the depot; the rest stays for the next
    // allocations here.
    const std::size_t kept = depot_.blocksPerSlab_;
    if (free_.count < 2 * kept)
        return;
    BlockDepot::FreeBlock* last = free_.first;
    for (std::size_t i = 1; i < free_.count - kept; ++i)
        last = last->next;
    BlockDepot::Chain left{std::exchange(last->next, nullptr), kept};
    free_.count -= kept;
    depot_.leave(left);
}
