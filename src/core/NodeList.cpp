#include "core/NodeList.h"

#include "core/XmlNode.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

NodeList::~NodeList() {
    clear();
}

void NodeList::reserve(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto* grown = static_cast<XmlNode**>(std::realloc(items_, capacity * sizeof(XmlNode*)));
    if (!grown)
        throw std::bad_alloc();
    items_ = grown;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void NodeList::adopt(std::span<XmlNode* const> nodes) {
    if (nodes.empty())
        return;
    if (count_ + nodes.size() > capacity_)
        reserve(count_ + nodes.size());
    std::copy(nodes.begin(), nodes.end(), items_ + count_);
    count_ += static_cast<std::uint32_t>(nodes.size());
}

bool NodeList::remove(const XmlNode* node) {
    XmlNode** found = std::find(items_, items_ + count_, node);
    if (found == items_ + count_)
        return false;
    std::copy(found + 1, items_ + count_, found);
    --count_;
    return true;
}

void NodeList::clear() {
    // Taken out first: destroying a node may reach back into this list.
    XmlNode** doomed = std::exchange(items_, nullptr);
    const std::uint32_t count = std::exchange(count_, 0);
    capacity_ = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The next node is fetched while this one is destroyed: a large tree lies beyond the cache.
        if (i + 1 < count)
            __builtin_prefetch(doomed[i + 1], 1);
        delete doomed[i];
    }
    if (doomed)
        std::free(doomed);
}

void SortedNodeList::insert(XmlNode* node) {
    String key = sortKey_.isEmpty() ? String() : node->childText(sortKey_.view());
    index_.emplace_hint(index_.upper_bound(key), std::move(key), node);
}
