#include "core/XmlNode.h"

#include "core/BlockPool.h"

#include <utility>
#include <vector>

namespace {

// Sanitizer builds take nodes from the plain heap, so that a freed or leaked node is caught.
// clang tells of its sanitizers through __has_feature only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELMIX_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(PELMIX_SANITIZED_HEAP)
constexpr bool kPoolNodes = false;
#else
constexpr bool kPoolNodes = true;
#endif

BlockPool& threadsPool() {
    // Never destroyed: the pools of threads that end leave their blocks in it, up to the last.
    static auto* depot = new BlockDepot(sizeof(XmlNode));
    thread_local BlockPool pool(*depot);
    return pool;
}

BlockPool& nodePool() {
    // A plain pointer costs no check that the pool was made, as reaching the pool itself does.
    thread_local BlockPool* pool = nullptr;
    if (!pool) [[unlikely]]
        pool = &threadsPool();
    return *pool;
}

} // namespace

// The pool's blocks fit exactly an XmlNode, so a larger derived class goes to the global heap. The
// delete below must make the same choice; the virtual destructor gives it the size of the real
// type.
void* XmlNode::operator new(std::size_t size) {
    return kPoolNodes && size == sizeof(XmlNode) ? nodePool().allocate() : ::operator new(size);
}

void XmlNode::operator delete(void* block, std::size_t size) {
    if (kPoolNodes && size == sizeof(XmlNode))
        nodePool().release(block);
    else
        ::operator delete(block, size);
}

int XmlNode::depth() const {
    int depth = 0;
    for (const XmlNode* node = parent_; node; node = node->parent_)
        ++depth;
    return depth;
}

XmlNode* XmlNode::find(const char* namePattern, std::string_view textPattern) {
    return const_cast<XmlNode*>(std::as_const(*this).find(namePattern, textPattern));
}

const XmlNode* XmlNode::find(const char* namePattern, std::string_view textPattern) const {
    // Iterative pre-order walk, so deep trees cannot exhaust the stack.
    std::vector<const XmlNode*> pending{this};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if ((!namePattern || node->nameRef().match(namePattern)) && node->text_.match(textPattern))
            return node;
        for (auto it = node->children_.items().rbegin(); it != node->children_.items().rend(); ++it)
            pending.push_back(*it);
    }
    return nullptr;
}

SortedNodeList XmlNode::findAll(const char* namePattern, std::string_view textPattern,
                                const char* sortKey) const {
    SortedNodeList list{String(sortKey)};
    findAll(namePattern, textPattern, list);
    return list;
}

void XmlNode::findAll(const char* namePattern, std::string_view textPattern,
                      SortedNodeList& into) const {
    std::vector<const XmlNode*> pending{this};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if ((!namePattern || node->nameRef().match(namePattern)) && node->text_.match(textPattern))
            into.insert(const_cast<XmlNode*>(node));
        for (auto it = node->children_.items().rbegin(); it != node->children_.items().rend(); ++it)
            pending.push_back(*it);
    }
}

XmlNode* XmlNode::findAncestor(std::string_view namePattern, std::string_view textPattern) const {
    for (XmlNode* node = parent_; node; node = node->parent_) {
        if (node->nameRef().match(namePattern) && node->text_.match(textPattern))
            return node;
    }
    return nullptr;
}

String XmlNode::childText(std::string_view namePattern) const {
    for (auto it = children_.items().rbegin(); it != children_.items().rend(); ++it) {
        if ((*it)->nameRef().match(namePattern))
            return (*it)->text_;
    }
    return String();
}

bool XmlNode::setsExistingAttribute(std::span<XmlNode* const> children, std::string_view name) {
    // Read attributes' names seldom hold a wildcard; without one, matching is comparing.
    bool plain = true;
    for (const char c : name)
        plain = plain && c != '*' && c != '?';
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const String& childName = (*it)->nameRef();
        if (plain ? sameShortText(childName.view(), name) : childName.match(name))
            return !(*it)->text_.isEmpty();
    }
    return false;
}

void XmlNode::setAttribute(std::string_view name, std::string_view value) {
    if (!setsExistingAttribute(children_.items(), name))
        addChild(name, value);
    else
        setChildText(name, value);
}

void XmlNode::setChildText(std::string_view name, std::string_view value) {
    for (XmlNode* child : children_) {
        if (child->nameRef().view() == name)
            child->text_ = String(value);
    }
}

XmlNode& XmlNode::addChild(std::string_view name, std::string_view text) {
    auto* child = new XmlNode(this, name, text);
    children_.append(child);
    return *child;
}

void XmlNode::adoptChild(XmlNode* child) {
    child->parent_ = this;
    children_.append(child);
}

bool XmlNode::detach(XmlNode* child) {
    if (!child || !child->parent_ || !child->parent_->children_.remove(child))
        return false;
    child->parent_ = nullptr;
    return true;
}

std::unique_ptr<XmlNode> XmlNode::deepCopy(const XmlNode& source, XmlNode* parent) {
    auto copy = std::make_unique<XmlNode>(parent);
    copy->name_ = source.name_;
    copy->text_ = source.text_;
    for (const XmlNode* child : source.children_)
        copy->children_.append(deepCopy(*child, copy.get()).release());
    return copy;
}

void XmlNode::copyFrom(const XmlNode& other) {
    // Copy first: other may be this node or one of its descendants.
    std::vector<std::unique_ptr<XmlNode>> copies;
    for (const XmlNode* child : other.children_)
        copies.push_back(deepCopy(*child, this));
    NodeName name = other.name_;
    String text = other.text_;
    children_.clear();
    name_ = std::move(name);
    text_ = std::move(text);
    for (auto& child : copies)
        children_.append(child.release());
}

void XmlNode::takeFrom(XmlNode& other) {
    children_.clear();
    name_ = std::exchange(other.name_, NodeName());
    text_ = std::exchange(other.text_, String());
    children_.swap(other.children_);
    for (XmlNode* child : children_)
        child->parent_ = this;
}

String nodeName(const XmlNode* node) {
    return node ? node->name() : String();
}

String nodeText(const XmlNode* node) {
    return node ? node->text() : String();
}

String childTextOf(const XmlNode* node, std::string_view namePattern) {
    return node ? node->childText(namePattern) : String();
}
