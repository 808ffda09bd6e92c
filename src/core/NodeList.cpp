#include "core/NodeList.h"

#include "core/XmlNode.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// A list of a few children (most of them) takes a node's block from the node pool rather than
// the heap.
constexpr std::size_t kShortCapacity = sizeof(XmlNode) / sizeof(XmlNode*);

XmlNode** newItems(std::size_t capacity) {
    void* items = capacity <= kShortCapacity ? XmlNode::operator new(sizeof(XmlNode))
                                             : std::malloc(capacity * sizeof(XmlNode*));
    if (!items)
        throw std::bad_alloc();
    return static_cast<XmlNode**>(items);
}

void freeItems(XmlNode** items, std::size_t capacity) {
    if (!items)
        return;
    if (capacity <= kShortCapacity)
        XmlNode::operator delete(items, sizeof(XmlNode));
    else
        std::free(items);
}

} // namespace

NodeList::~NodeList() {
    clear();
}

void NodeList::reserve(std::size_t capacity) {
    capacity = std::max(capacity, kShortCapacity);
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    XmlNode** grown = newItems(capacity);
    std::copy(items_, items_ + count_, grown);
    freeItems(items_, capacity_);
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
    const std::uint32_t capacity = std::exchange(capacity_, 0);
    for (std::uint32_t i = 0; i < count; ++i)
        delete doomed[i];
    freeItems(doomed, capacity);
}

void SortedNodeList::insert(XmlNode* node) {
    String key = sortKey_.isEmpty() ? String() : node->childText(sortKey_.view());
    index_.emplace_hint(index_.upper_bound(key), std::move(key), node);
}
