/*
 * Removes, destroys and orders node pointers for both list types; only clear deletes nodes, and
 * only when the list owns them.
 */
#include "core/NodeList.h"

#include "core/XmlNode.h"

#include <algorithm>

NodeList::~NodeList() {
    clear();
}

bool NodeList::remove(const XmlNode* node) {
    auto it = std::find(items_.begin(), items_.end(), node);
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

void NodeList::clear() {
    // Swapped out first, so the list is already empty while the node destructors run.
    Items doomed;
    doomed.swap(items_);
    if (ownsItems_) {
        for (XmlNode* node : doomed)
            delete node;
    }
}

void SortedNodeList::insert(XmlNode* node) {
    String key = sortKey_.isEmpty() ? String() : node->childText(sortKey_.view());
    index_.emplace_hint(index_.upper_bound(key), std::move(key), node);
}
