#include "core/NodeList.h"

#include "core/XmlNode.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// A short list lives in a block of the node pool, which a node's size holds: most parents have a
// few children, and the pool gives and takes blocks for less than the heap.
constexpr std::size_t kPooledItems = sizeof(XmlNode) / sizeof(XmlNode*);

XmlNode** newItems(std::size_t capacity) {
    void* items = capacity <= kPooledItems ? XmlNode::operator new(sizeof(XmlNode))
                                           : std::malloc(capacity * sizeof(XmlNode*));
    if (!items)
        throw std::bad_alloc();
    return static_cast<XmlNode**>(items);
}

void freeItems(XmlNode** items, std::size_t capacity) {
    if (capacity <= kPooledItems)
        XmlNode::operator delete(items, sizeof(XmlNode));
    else
        std::free(items);
}

} // namespace

void NodeList::reserve(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    if (capacity > kPooledItems && capacity_ > kPooledItems) {
        auto* grown = static_cast<XmlNode**>(std::realloc(items_, capacity * sizeof(XmlNode*)));
        if (!grown)
            throw std::bad_alloc();
        items_ = grown;
    } else {
        XmlNode** grown = newItems(std::max(capacity, kPooledItems));
        std::copy(items_, items_ + count_, grown);
        if (items_)
            freeItems(items_, capacity_);
        items_ = grown;
        capacity = std::max(capacity, kPooledItems);
    }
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
    const std::uint32_t capacity = std::exchange(capacity_, 0);
    // A large tree lies beyond the cache: the nodes a few places on are fetched while this one
    // is destroyed, and the list and text of the one after next, which only its fetched node
    // tells.
    constexpr std::uint32_t kAhead = 4;
    for (std::uint32_t i = 0; i < count && i < kAhead; ++i)
        __builtin_prefetch(doomed[i], 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(doomed[i + kAhead], 1);
        if (i + 2 < count) {
            const XmlNode* next = doomed[i + 2];
            __builtin_prefetch(next->children().items().data(), 1);
            __builtin_prefetch(next->textRef().text(), 1);
        }
        delete doomed[i];
    }
    if (doomed)
        freeItems(doomed, capacity);
}

void SortedNodeList::insert(XmlNode* node) {
    String key = sortKey_.isEmpty() ? String() : node->childText(sortKey_.view());
    index_.emplace_hint(index_.upper_bound(key), std::move(key), node);
}
