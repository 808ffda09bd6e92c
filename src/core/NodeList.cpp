#include "core/NodeList.h"

#include "core/XmlNode.h"

#include <algorithm>

NodeList::~NodeList() {
    clear();
}

NodeList::NodeList(NodeList&& other) noexcept
    : items_(std::move(other.items_)), ownsItems_(other.ownsItems_) {
    other.items_.clear();
}

NodeList& NodeList::operator=(NodeList&& other) noexcept {
    if (this != &other) {
        clear();
        items_ = std::move(other.items_);
        ownsItems_ = other.ownsItems_;
        other.items_.clear();
    }
    return *this;
}

bool NodeList::remove(const XmlNode* node) {
    auto it = std::find(items_.begin(), items_.end(), node);
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

void NodeList::clear() {
    Items doomed;
    doomed.swap(items_);
    if (ownsItems_) {
        for (XmlNode* node : doomed)
            delete node;
    }
}

void SortedNodeList::insert(XmlNode* node) {
    if (sortKey_.isEmpty()) {
        items_.append(node);
        return;
    }
    String key = node->childText(sortKey_.view());
    auto after = index_.upper_bound(key);
    auto position = after == index_.end() ? items_.end() : after->second;
    index_.emplace_hint(after, std::move(key), items_.insertBefore(position, node));
}
