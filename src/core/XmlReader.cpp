// Reading an answer into a node tree. The whole text is cleaned once, then read by positions in
// that one buffer, so the cost grows with the size of the answer.

#include "core/XmlNode.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::string_view kWhitespace = " \r\n\t";

std::size_t skipWhitespace(std::string_view text, std::size_t pos, std::size_t end) {
    while (pos < end && kWhitespace.find(text[pos]) != std::string_view::npos)
        ++pos;
    return pos;
}

// Position of the first c at or after from. Markup is dense, so the next "<" or ">" is usually a
// few bytes away: a plain loop beats a library call here.
std::size_t findByte(std::string_view text, char c, std::size_t from) {
    for (std::size_t p = from; p < text.size(); ++p) {
        if (text[p] == c)
            return p;
    }
    return std::string_view::npos;
}

// Position of the first "<m" at or after from. The mark ('!' or '?') is rare in an answer while
// "<" is everywhere, so the search runs on the mark.
std::size_t findOpening(std::string_view text, char mark, std::size_t from) {
    for (std::size_t p = text.find(mark, from + 1); p != std::string_view::npos;
         p = text.find(mark, p + 1)) {
        if (text[p - 1] == '<')
            return p - 1;
    }
    return std::string_view::npos;
}

// Position of the first "m>" at or after from.
std::size_t findClosing(std::string_view text, char mark, std::size_t from) {
    for (std::size_t p = text.find(mark, from); p != std::string_view::npos;
         p = text.find(mark, p + 1)) {
        if (p + 1 < text.size() && text[p + 1] == '>')
            return p;
    }
    return std::string_view::npos;
}

bool hasSection(std::string_view text) {
    return findOpening(text, '!', 0) != std::string_view::npos ||
           findOpening(text, '?', 0) != std::string_view::npos;
}

// Removes every "<m" ... "m>" section (m is '!' or '?'), as repeated removal of the first one
// would: a "<m" formed where a removed section joined its neighbours is removed too. Works in
// place, since the kept text never runs ahead of the text still to read.
// False when a section has no end.
bool removeSections(std::string& text, char mark) {
    std::size_t read = findOpening(text, mark, 0);
    if (read == std::string::npos)
        return true;
    std::size_t write = read;
    read += 2;
    for (;;) {
        std::size_t end = findClosing(text, mark, read);
        if (end == std::string::npos)
            return false;
        read = end + 2;
        if (write > 0 && text[write - 1] == '<' && read < text.size() && text[read] == mark) {
            --write; // the removal joined a "<" and a mark into a new section
            read += 1;
            continue;
        }
        std::size_t next = findOpening(text, mark, read);
        std::size_t keep = (next == std::string::npos ? text.size() : next) - read;
        text.replace(write, keep, text, read, keep);
        write += keep;
        if (next == std::string::npos)
            break;
        read = next + 2;
    }
    text.resize(write);
    return true;
}

// Removing one kind of section can join the text into a section of the other kind, so repeat
// until none is left.
bool removeDeclarations(std::string& text) {
    while (hasSection(text)) {
        if (!removeSections(text, '!') || !removeSections(text, '?'))
            return false;
    }
    return true;
}

bool isClosingTagAt(std::string_view text, std::string_view name, std::size_t p) {
    std::size_t end = p + 2 + name.size();
    return end < text.size() && text[p + 1] == '/' && text[end] == '>' &&
           text.compare(p + 2, name.size(), name) == 0;
}

// Position of the first "</name>" at or after from. A leaf's end is a few bytes away, so the
// "<"s are tried one by one at first; a long content is then searched as a whole.
std::size_t findClosingTag(std::string_view text, std::string_view name, std::size_t from) {
    constexpr int kShortTries = 16;
    std::size_t p = text.find('<', from);
    for (int tries = 0; p != std::string_view::npos && tries < kShortTries; ++tries) {
        if (isClosingTagAt(text, name, p))
            return p;
        p = text.find('<', p + 1);
    }
    if (p == std::string_view::npos)
        return p;
    std::string closing = "</" + std::string(name) + ">";
    const void* hit = memmem(text.data() + p, text.size() - p, closing.data(), closing.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
               : std::string_view::npos;
}

// The five named references, in one left-to-right pass.
String decode(std::string_view raw) {
    static constexpr struct {
        std::string_view entity;
        char character;
    } kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::size_t amp = raw.find('&');
    if (amp == std::string_view::npos)
        return String(raw);
    std::string out;
    out.reserve(raw.size());
    std::size_t done = 0;
    for (; amp != std::string_view::npos; amp = raw.find('&', amp + 1)) {
        for (const auto& e : kEntities) {
            if (raw.substr(amp, e.entity.size()) == e.entity) {
                out.append(raw.substr(done, amp - done));
                out.push_back(e.character);
                done = amp + e.entity.size();
                amp = done - 1;
                break;
            }
        }
    }
    out.append(raw.substr(done));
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

    // Reads the element whose start tag opens at lt, within [lt, end), into node; pos becomes
    // the position after it.
    bool readElement(XmlNode& node, std::size_t lt, std::size_t end, int level, std::size_t& pos) {
        if (level > XmlNode::kMaxDepth)
            return false;
        std::string_view region = text_.substr(0, end);
        std::size_t gt = findByte(region, '>', lt);
        if (gt == std::string_view::npos || !readStartTag(node, lt + 1, gt))
            return false;
        if (text_[gt - 1] == '/') {
            pos = gt + 1;
            return true;
        }
        std::string_view name = node.name_.view();
        std::size_t close = findClosingTag(region, name, lt);
        if (close == std::string_view::npos || close < gt + 1 || close + name.size() + 3 > end)
            return false;
        pos = close + name.size() + 3;
        return readContent(node, gt + 1, close, level);
    }

private:
    bool readContent(XmlNode& node, std::size_t begin, std::size_t end, int level) {
        std::string_view region = text_.substr(0, end);
        std::size_t pos = begin;
        // Character data before a child is dropped.
        for (std::size_t lt; (lt = findByte(region, '<', pos)) != std::string_view::npos;) {
            auto* child = new XmlNode(&node);
            if (!readElement(*child, lt, end, level + 1, pos)) {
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
    std::string cleaned = text.takeBytes();
    bool ok = removeDeclarations(cleaned);
    if (ok) {
        std::size_t lt = cleaned.find('<');
        std::size_t pos = 0;
        ok = lt != std::string::npos &&
             XmlReader(cleaned).readElement(*this, lt, cleaned.size(), 0, pos);
        if (ok)
            cleaned.erase(0, pos);
    }
    text = String(std::move(cleaned));
    return ok;
}
