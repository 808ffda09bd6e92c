// Reading an answer into a node tree. The whole text is cleaned once, then read by positions in
// that one buffer, so the cost grows with the size of the answer.

#include "core/XmlNode.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// text.find(c, from), for the short runs between the marks of an answer: the first bytes are
// searched in place, 16 at a time, since a library search costs more to start than such a run
// takes to read.
std::size_t findByte(std::string_view text, char c, std::size_t from = 0) {
    std::size_t p = from;
#if defined(__SSE2__)
    constexpr std::size_t kInPlaceBytes = 64;
    const __m128i wanted = _mm_set1_epi8(c);
    for (const std::size_t inPlaceEnd = from + kInPlaceBytes; p + 16 <= text.size(); p += 16) {
        if (p >= inPlaceEnd)
            return text.find(c, p);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; p < text.size(); ++p) {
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
// until a round removes nothing.
bool removeDeclarations(std::string& text) {
    for (;;) {
        const std::size_t before = text.size();
        if (!removeSections(text, '!') || !removeSections(text, '?'))
            return false;
        if (text.size() == before)
            return true;
    }
}

bool isClosingTagAt(std::string_view text, std::string_view name, std::size_t p) {
    std::size_t end = p + 2 + name.size();
    return end < text.size() && text[p + 1] == '/' && text[end] == '>' &&
           text.compare(p + 2, name.size(), name) == 0;
}

// Position of the first "</name>" at or after p, the first "<" from where the search starts. A
// leaf's end is a few bytes away, so the "<"s are tried one by one at first; a long content is
// then searched as a whole.
std::size_t findClosingTag(std::string_view text, std::string_view name, std::size_t p) {
    constexpr int kShortTries = 16;
    for (int tries = 0; p != std::string_view::npos && tries < kShortTries; ++tries) {
        if (isClosingTagAt(text, name, p))
            return p;
        p = findByte(text, '<', p + 1);
    }
    if (p == std::string_view::npos)
        return p;
    std::string closing = "</" + std::string(name) + ">";
    const void* hit = memmem(text.data() + p, text.size() - p, closing.data(), closing.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
               : std::string_view::npos;
}

// The five named references, in one left-to-right pass, written straight into the value.
// Mobile numbers reach their readers without the international "+".
String valueOf(std::string_view name, std::string_view raw) {
    if (name == "msisdn" && !raw.empty() && raw.front() == '+')
        raw.remove_prefix(1);
    std::size_t amp = findByte(raw, '&');
    if (amp == std::string_view::npos)
        return String(raw);
    std::string out;
    out.reserve(raw.size());
    std::size_t done = 0;
    for (; amp != std::string_view::npos; amp = raw.find('&', amp + 1)) {
        const std::string_view at = raw.substr(amp);
        char character = 0;
        std::size_t length = 0;
        if (at.starts_with("&lt;"))
            character = '<', length = 4;
        else if (at.starts_with("&gt;"))
            character = '>', length = 4;
        else if (at.starts_with("&amp;"))
            character = '&', length = 5;
        else if (at.starts_with("&apos;"))
            character = '\'', length = 6;
        else if (at.starts_with("&quot;"))
            character = '"', length = 6;
        else
            continue;
        out.append(raw.substr(done, amp - done));
        out.push_back(character);
        done = amp + length;
        amp = done - 1;
    }
    out.append(raw.substr(done));
    return String(std::move(out));
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

} // namespace

class XmlReader {
public:
    // Room for the nodes of a few levels of a small answer from the start: growing the stack
    // node by node cost a small answer more than its tree.
    explicit XmlReader(std::string_view text) : text_(text) { pending_.reserve(32); }

    // Reads the element whose start tag opens at lt, within [lt, end), into node; pos becomes
    // the position after it. The element's attributes and children are collected on a stack
    // shared by all levels and handed to the node at once, so that its list is sized once.
    bool readElement(XmlNode& node, std::size_t lt, std::size_t end, int level, std::size_t& pos) {
        if (level > XmlNode::kMaxDepth)
            return false;
        const std::size_t base = pending_.size();
        const bool ok = readElementInto(node, lt, end, level, base, pos);
        node.children_.adopt(std::span(pending_).subspan(base));
        pending_.resize(base);
        return ok;
    }

private:
    bool readElementInto(XmlNode& node, std::size_t lt, std::size_t end, int level,
                         std::size_t base, std::size_t& pos) {
        const std::size_t gt = findByte(text_.substr(0, end), '>', lt);
        if (gt == std::string_view::npos || !readStartTag(node, lt + 1, gt, base))
            return false;
        if (text_[gt - 1] == '/') {
            pos = gt + 1;
            return true;
        }
        const std::string_view name = node.nameRef().view();
        // The element ends at the first "</name>" after its "<". One that starts within the
        // start tag can only end at its ">" (the first ">" after the "<"), and fails the element.
        if (gt >= lt + name.size() + 2 && text_[gt - name.size() - 1] == '/' &&
            text_[gt - name.size() - 2] == '<' &&
            text_.compare(gt - name.size(), name.size(), name) == 0)
            return false;
        const std::string_view bounded = text_.substr(0, end);
        const std::size_t firstLt = findByte(bounded, '<', gt + 1);
        const std::size_t close = findClosingTag(bounded, name, firstLt);
        if (close == std::string_view::npos || close + name.size() + 3 > end)
            return false;
        pos = close + name.size() + 3;
        return readContent(node, gt + 1, firstLt, close, level);
    }

    // The content [begin, end), whose first "<" is at firstLt (end when it has none).
    bool readContent(XmlNode& node, std::size_t begin, std::size_t firstLt, std::size_t end,
                     int level) {
        const std::string_view region = text_.substr(0, end);
        std::size_t pos = begin;
        // Character data before a child is dropped.
        for (std::size_t lt = firstLt; lt < end; lt = findByte(region, '<', pos)) {
            auto* child = new XmlNode(&node);
            pending_.push_back(child);
            if (!readElement(*child, lt, end, level + 1, pos))
                return false;
        }
        while (pos < end && isWhitespace(text_[pos]))
            ++pos;
        if (pos < end)
            node.text_ = valueOf(node.nameRef().view(), text_.substr(pos, end - pos));
        return true;
    }

    // The characters between "<" and ">": the name, then name="value" pairs.
    bool readStartTag(XmlNode& node, std::size_t begin, std::size_t end, std::size_t base) {
        std::string_view tag = text_.substr(begin, end - begin);
        while (!tag.empty() && isWhitespace(tag.front()))
            tag.remove_prefix(1);
        const std::size_t space = findByte(tag, ' ');
        if (space == std::string_view::npos) {
            if (tag.find('/') != std::string_view::npos && !tag.empty())
                tag.remove_suffix(1);
            node.name_ = NodeName(tag);
            return true;
        }
        node.name_ = NodeName(tag.substr(0, space));
        std::string_view rest = tag.substr(space + 1);
        for (;;) {
            while (!rest.empty() && isWhitespace(rest.front()))
                rest.remove_prefix(1);
            if (rest.empty() || rest == "/")
                return true;
            const std::size_t eq = findByte(rest, '=');
            if (eq == std::string_view::npos)
                return false;
            const std::string_view name = rest.substr(0, eq);
            rest.remove_prefix(eq + 1);
            if (rest.empty() || rest[0] != '"')
                return false;
            const std::size_t endQuote = findByte(rest, '"', 1);
            if (endQuote == std::string_view::npos)
                return false;
            addAttribute(node, base, name, valueOf(name, rest.substr(1, endQuote - 1)));
            rest.remove_prefix(endQuote + 1);
        }
    }

    // As XmlNode::setAttribute does, among the attributes read so far.
    void addAttribute(XmlNode& node, std::size_t base, std::string_view name, String value) {
        const std::span<XmlNode* const> read = std::span(pending_).subspan(base);
        if (!XmlNode::setsExistingAttribute(read, name)) {
            auto* child = new XmlNode(&node, name);
            child->text_ = std::move(value);
            pending_.push_back(child);
            return;
        }
        for (XmlNode* child : read) {
            if (child->nameRef().view() == name)
                child->text_ = value;
        }
    }

    std::string_view text_;
    std::vector<XmlNode*> pending_;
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
