#pragma once

#include "core/String.h"

#include <cstdint>
#include <map>
#include <span>
#include <utility>

class XmlNode;

// An ordered list of nodes that owns them: destroying or clearing the list destroys them. Kept
// to a pointer and two counts, since every node of a tree holds one.
class NodeList {
public:
    using const_iterator = XmlNode* const*;

    NodeList() = default;
    ~NodeList() {
        if (items_) // most nodes have no children
            clear();
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    int count() const { return static_cast<int>(count_); }
    bool isEmpty() const { return count_ == 0; }
    XmlNode* first() const { return count_ ? items_[0] : nullptr; }
    XmlNode* last() const { return count_ ? items_[count_ - 1] : nullptr; }
    const_iterator begin() const { return items_; }
    const_iterator end() const { return items_ + count_; }
    std::span<XmlNode* const> items() const { return {items_, count_}; }

    void append(XmlNode* node) {
        if (count_ == capacity_)
            reserve(count_ ? 2 * count_ : 4); // elements mostly have a few children
        items_[count_++] = node;
    }
    // Appends nodes in one step, the list growing once to hold them.
    void adopt(std::span<XmlNode* const> nodes);
    // Unlinks the node without destroying it; false when it is not in the list.
    bool remove(const XmlNode* node);
    // Empties the list, destroying the nodes.
    void clear();
    void swap(NodeList& other) {
        std::swap(items_, other.items_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void reserve(std::size_t capacity);

    XmlNode** items_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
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
