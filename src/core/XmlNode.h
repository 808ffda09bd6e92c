#pragma once

#include "core/NodeList.h"
#include "core/NodeName.h"
#include "core/String.h"

#include <memory>
#include <span>
#include <string_view>

// A node of a parsed service answer. Attributes and child elements are the same thing: an
// attribute becomes a child named after it, holding its value as text. A store of thousands of
// messages is mostly nodes, so a node is kept small: a shared name, its text, its parent and
// its children.
//
// The reader takes a lenient subset of XML:
// - "<!" ... "!>" and "<?" ... "?>" sections are removed before reading; one without its end
//   makes the document fail.
// - An element ends at the first "</name>" after its start, so an element holding another of
//   the same name does not parse.
// - Values stand in double quotes; the five named entities are decoded in one pass, other
//   references stay as written.
// - A node named "msisdn" whose text starts with "+" loses that one "+".
// - Mixed content: character data that stands before a child element is dropped; only the data
//   after the last child becomes the element's text.
// - A document nested deeper than kMaxDepth levels fails instead of exhausting the stack.
class XmlNode {
public:
    static constexpr int kMaxDepth = 256;

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    explicit XmlNode(XmlNode* parent = nullptr, std::string_view name = {},
                     std::string_view text = {})
        : name_(name), text_(text), parent_(parent) {}
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Fills this node from the first element of text and removes that element from text.
    bool parse(String& text);

    // First node in pre-order (this node first) whose name matches namePattern (any name when
    // null) and whose text matches textPattern; null if none.
    XmlNode* find(const char* namePattern, std::string_view textPattern = "*");
    const XmlNode* find(const char* namePattern, std::string_view textPattern = "*") const;
    // Every match in pre-order, into a new list sorted by sortKey (none keeps document order).
    SortedNodeList findAll(const char* namePattern, std::string_view textPattern = "*",
                           const char* sortKey = nullptr) const;
    // Every match in pre-order, inserted into a given list by its own key.
    void findAll(const char* namePattern, std::string_view textPattern, SortedNodeList& into) const;
    // Nearest proper ancestor whose name and text match; null if none.
    XmlNode* findAncestor(std::string_view namePattern, std::string_view textPattern = "*") const;

    // Text of the last direct child whose name matches; empty when none does.
    String childText(std::string_view namePattern) const;
    String name() const { return name_.str(); }
    String text() const { return text_; }
    const String& nameRef() const { return name_.str(); }
    const String& textRef() const { return text_; }
    void setName(std::string_view name) { name_ = NodeName(name); }
    void setText(std::string_view text) { text_ = String(text); }

    // Appends a child when childText(name) is empty, else sets the text of the children so named.
    void setAttribute(std::string_view name, std::string_view value);
    // Sets the text of every direct child named exactly name.
    void setChildText(std::string_view name, std::string_view value);

    // Creates and appends a child; this node owns it.
    XmlNode& addChild(std::string_view name, std::string_view text = {});
    // Appends a node that has no parent; this node takes ownership.
    void adoptChild(XmlNode* child);
    // Unlinks child from its parent's children without destroying it; the caller owns it then.
    // False when child is null, has no parent or is not among its parent's children.
    bool detach(XmlNode* child);
    // Becomes a deep copy of other (name, text and children).
    void copyFrom(const XmlNode& other);
    // Takes over other's name, text and children, leaving other an empty node without a name.
    // Neither node may lie inside the other.
    void takeFrom(XmlNode& other);

    XmlNode* parent() const { return parent_; }
    // Levels above this node: 0 for a root.
    int depth() const;
    const NodeList& children() const { return children_; }

private:
    friend class XmlReader;
    // Whether setAttribute sets the children so named rather than adding one: the last child
    // whose name matches the name as a pattern holds a text.
    static bool setsExistingAttribute(std::span<XmlNode* const> children, std::string_view name);
    static std::unique_ptr<XmlNode> deepCopy(const XmlNode& source, XmlNode* parent);

    NodeName name_;
    String text_;
    XmlNode* parent_ = nullptr;
    NodeList children_;
};

// Accessors that accept a missing node, giving the empty text.
String nodeName(const XmlNode* node);
String nodeText(const XmlNode* node);
String childTextOf(const XmlNode* node, std::string_view namePattern);
