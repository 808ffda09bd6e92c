#pragma once

#include "core/String.h"

#include <map>
#include <span>
#include <vector>

class XmlNode;

// An ordered list of nodes. The children list of a node owns its nodes (destroying or clearing
// the list destroys them); lists of search results do not.
class NodeList {
public:
    using Items = std::vector<XmlNode*>;
    using const_iterator = Items::const_iterator;

    explicit NodeList(bool ownsItems) : ownsItems_(ownsItems) {}
    ~NodeList();
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    bool ownsItems() const { return ownsItems_; }
    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    XmlNode* first() const { return items_.empty() ? nullptr : items_.front(); }
    XmlNode* last() const { return items_.empty() ? nullptr : items_.back(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const Items& items() const { return items_; }

    void append(XmlNode* node) {
        if (items_.empty())
            items_.reserve(4); // spares the first regrowths: elements mostly have a few children
        items_.push_back(node);
    }
    // Appends nodes in one step, the list growing once to hold them.
    void adopt(std::span<XmlNode* const> nodes) {
        if (nodes.empty())
            return;
        items_.reserve(items_.size() + nodes.size());
        items_.insert(items_.end(), nodes.begin(), nodes.end());
    }
    // Unlinks the node without destroying it; false when it is not in the list.
    bool remove(const XmlNode* node);
    // Empties the list, destroying the nodes when the list owns them.
    void clear();
    void swap(NodeList& other) { items_.swap(other.items_); }

private:
    Items items_;
    bool ownsItems_;
};

// A non-owning list kept in ascending byte order of each node's key child text. A node goes
// before the first node whose key is greater, so equal keys keep their insertion order. Without
// a key every node compares equal and the list keeps insertion order.
class SortedNodeList {
    using Index = std::multimap<String, XmlNode*>;

public:
    class const_iterator {
    public:
        explicit const_iterator(Index::const_iterator it) : it_(it) {}
        XmlNode* operator*() const { return it_->second; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return it_ == other.it_; }

    private:
        Index::const_iterator it_;
    };

    explicit SortedNodeList(String sortKey = String()) : sortKey_(std::move(sortKey)) {}

    const String& sortKey() const { return sortKey_; }
    int count() const { return static_cast<int>(index_.size()); }
    bool isEmpty() const { return index_.empty(); }
    XmlNode* first() const { return index_.empty() ? nullptr : index_.begin()->second; }
    const_iterator begin() const { return const_iterator(index_.begin()); }
    const_iterator end() const { return const_iterator(index_.end()); }
    bool ownsItems() const { return false; }

    void insert(XmlNode* node);

private:
    String sortKey_;
    // Ordered by key; a multimap keeps equal keys in insertion order when inserted at the end
    // of their run.
    Index index_;
};
