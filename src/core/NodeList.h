#pragma once

#include "core/String.h"

#include <list>
#include <map>

class XmlNode;

// An ordered list of nodes. The children list of a node owns its nodes (destroying or clearing
// the list destroys them); lists of search results do not.
class NodeList {
public:
    using Items = std::list<XmlNode*>;
    using const_iterator = Items::const_iterator;

    explicit NodeList(bool ownsItems) : ownsItems_(ownsItems) {}
    ~NodeList();
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    NodeList(NodeList&& other) noexcept;
    NodeList& operator=(NodeList&& other) noexcept;

    bool ownsItems() const { return ownsItems_; }
    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    XmlNode* first() const { return items_.empty() ? nullptr : items_.front(); }
    XmlNode* last() const { return items_.empty() ? nullptr : items_.back(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const Items& items() const { return items_; }

    void append(XmlNode* node) { items_.push_back(node); }
    const_iterator insertBefore(const_iterator position, XmlNode* node) {
        return items_.insert(position, node);
    }
    // Unlinks the node without destroying it; false when it is not in the list.
    bool remove(const XmlNode* node);
    // Empties the list, destroying the nodes when the list owns them.
    void clear();

private:
    Items items_;
    bool ownsItems_;
};

// A non-owning list kept in ascending byte order of each node's key child text. A node goes
// before the first node whose key is greater, so equal keys keep their insertion order. Without
// a key every node compares equal and the list keeps insertion order.
class SortedNodeList {
public:
    explicit SortedNodeList(String sortKey = String()) : sortKey_(std::move(sortKey)) {}

    const String& sortKey() const { return sortKey_; }
    int count() const { return items_.count(); }
    bool isEmpty() const { return items_.isEmpty(); }
    XmlNode* first() const { return items_.first(); }
    NodeList::const_iterator begin() const { return items_.begin(); }
    NodeList::const_iterator end() const { return items_.end(); }
    const NodeList& items() const { return items_; }

    void insert(XmlNode* node);

private:
    String sortKey_;
    NodeList items_{false};
    // Key text to list position, for insertion without walking the list.
    std::multimap<String, NodeList::const_iterator> index_;
};
