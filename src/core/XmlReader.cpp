// Reading an answer into a node tree. The whole text is cleaned once, then read by positions in
// that one buffer, so the cost grows with the size of the answer.

#include "core/XmlNode.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view kWhitespace = " \r\n\t";

std::size_t skipWhitespace(std::string_view text, std::size_t pos, std::size_t end) {
    while (pos < end && kWhitespace.find(text[pos]) != std::string_view::npos)
        ++pos;
    return pos;
}

// Removes every "<m" ... "m>" section (m is '!' or '?'), as repeated removal of the first one
// would: a "<m" formed where a removed section joined its neighbours is removed too.
// False when a section has no end.
bool removeSections(std::string& text, char mark, bool& changed) {
    const char open[] = {'<', mark, '\0'};
    const char close[] = {mark, '>', '\0'};
    if (text.find(open) == std::string::npos)
        return true;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i++];
        out.push_back(c);
        if (c == mark && out.size() >= 2 && out[out.size() - 2] == '<') {
            std::size_t end = text.find(close, i);
            if (end == std::string::npos)
                return false;
            out.resize(out.size() - 2);
            i = end + 2;
            changed = true;
        }
    }
    text.swap(out);
    return true;
}

bool removeDeclarations(std::string& text) {
    for (;;) {
        bool changed = false;
        if (!removeSections(text, '!', changed) || !removeSections(text, '?', changed))
            return false;
        if (!changed)
            return true;
    }
}

// The five named references, in one left-to-right pass.
String decode(std::string_view raw) {
    static constexpr struct {
        std::string_view entity;
        char character;
    } kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    if (raw.find('&') == std::string_view::npos)
        return String(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        bool replaced = false;
        if (raw[i] == '&') {
            for (const auto& e : kEntities) {
                if (raw.substr(i, e.entity.size()) == e.entity) {
                    out.push_back(e.character);
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.push_back(raw[i++]);
    }
    return String(std::move(out));
}

// Mobile numbers reach their readers without the international "+".
String valueOf(std::string_view name, std::string_view raw) {
    String value = decode(raw);
    if (name == "msisdn" && value.charAt(0) == '+')
        value.erase(0, 1);
    return value;
}

} // namespace

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : text_(text) {}

    // Reads the element that starts at or after pos within [pos, end) into node.
    bool readElement(XmlNode& node, std::size_t& pos, std::size_t end, int level) {
        if (level > XmlNode::kMaxDepth)
            return false;
        std::string_view region = text_.substr(0, end);
        std::size_t lt = region.find('<', skipWhitespace(text_, pos, end));
        if (lt == std::string_view::npos)
            return false;
        std::size_t gt = region.find('>', lt);
        if (gt == std::string_view::npos || !readStartTag(node, lt + 1, gt))
            return false;
        if (text_[gt - 1] == '/') {
            pos = gt + 1;
            return true;
        }
        std::string closing = "</" + node.name_.str() + ">";
        std::size_t close = region.find(closing, lt);
        if (close == std::string_view::npos || close < gt + 1)
            return false;
        pos = close + closing.size();
        return readContent(node, gt + 1, close, level);
    }

private:
    bool readContent(XmlNode& node, std::size_t begin, std::size_t end, int level) {
        std::size_t pos = skipWhitespace(text_, begin, end);
        while (text_.substr(pos, end - pos).find('<') != std::string_view::npos) {
            auto* child = new XmlNode(&node);
            if (!readElement(*child, pos, end, level + 1)) {
                delete child;
                return false;
            }
            node.children_.append(child);
        }
        pos = skipWhitespace(text_, pos, end);
        if (pos < end)
            node.text_ = valueOf(node.name_.view(), text_.substr(pos, end - pos));
        return true;
    }

    // The characters between "<" and ">": the name, then name="value" pairs.
    bool readStartTag(XmlNode& node, std::size_t begin, std::size_t end) {
        std::string_view tag = text_.substr(begin, end - begin);
        tag.remove_prefix(std::min(tag.size(), skipWhitespace(tag, 0, tag.size())));
        std::size_t space = tag.find(' ');
        if (space == std::string_view::npos) {
            if (tag.find('/') != std::string_view::npos && !tag.empty())
                tag.remove_suffix(1);
            node.name_ = String(tag);
            return true;
        }
        node.name_ = String(tag.substr(0, space));
        std::string_view rest = tag.substr(space + 1);
        for (;;) {
            if (rest.empty())
                return true;
            rest.remove_prefix(skipWhitespace(rest, 0, rest.size()));
            if (rest.empty() || rest == "/")
                return true;
            std::size_t eq = rest.find('=');
            if (eq == std::string_view::npos)
                return false;
            std::string_view name = rest.substr(0, eq);
            rest.remove_prefix(eq + 1);
            if (rest.empty() || rest[0] != '"')
                return false;
            std::size_t endQuote = rest.find('"', 1);
            if (endQuote == std::string_view::npos)
                return false;
            node.setAttribute(name, valueOf(name, rest.substr(1, endQuote - 1)).view());
            rest.remove_prefix(endQuote + 1);
        }
    }

    std::string_view text_;
};

bool XmlNode::parse(String& text) {
    std::string cleaned = text.str();
    if (!removeDeclarations(cleaned))
        return false;
    XmlReader reader(cleaned);
    std::size_t pos = 0;
    if (!reader.readElement(*this, pos, cleaned.size(), 0))
        return false;
    text = String(std::string_view(cleaned).substr(pos));
    return true;
}
