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
    depot_.leave(spare_);
}

void BlockPool::refill() {
    free_ = spare_.count ? std::exchange(spare_, {}) : depot_.take();
}

void BlockPool::setAside() {
    depot_.leave(std::exchange(spare_, std::exchange(free_, {})));
}
