// Reading an answer into a node tree. The whole text is cleaned once, then read by positions in
// that one buffer, in one pass: each element's end is met while its content is read, so the cost
// grows with the size of the answer, not with its depth.

#include "core/XmlNode.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Position of the first c in text[from, end), for the short runs between the marks of an answer:
// the first bytes are searched in place, 16 at a time, reading on past end as far as text
// reaches, since a library search costs more to start than such a run takes to read, and a
// byte loop's end is mispredicted.
std::size_t findByte(std::string_view text, char c, std::size_t from = 0,
                     std::size_t end = std::string_view::npos) {
    end = std::min(end, text.size());
    std::size_t p = from;
#if defined(__SSE2__)
    constexpr std::size_t kInPlaceBytes = 64;
    const __m128i wanted = _mm_set1_epi8(c);
    for (const std::size_t inPlaceEnd = from + kInPlaceBytes; p < end && p + 16 <= text.size();
         p += 16) {
        if (p >= inPlaceEnd) {
            const void* hit = std::memchr(text.data() + p, c, end - p);
            return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                       : std::string_view::npos;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) {
            const std::size_t hit =
                p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
            return hit < end ? hit : std::string_view::npos;
        }
    }
#endif
    for (; p < end; ++p) {
        if (text[p] == c)
            return p;
    }
    return std::string_view::npos;
}

// Position of the first "<" or ">" at or after from: where a start tag ends, or where something
// stands in it that the one-pass reading leaves to the search ahead.
std::size_t findTagMark(std::string_view text, std::size_t from) {
    std::size_t p = from;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    for (; p + 16 <= text.size(); p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt));
        if (const int hits = _mm_movemask_epi8(marks))
            return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; p < text.size(); ++p) {
        if (text[p] == '<' || text[p] == '>')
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
// place, since the kept text never runs ahead of the text still to read. joinedOther tells
// whether a removal joined a "<" and the other mark, the only way a new section of the other
// kind can form. False when a section has no end.
bool removeSections(std::string& text, char mark, bool& joinedOther) {
    const char other = mark == '!' ? '?' : '!';
    joinedOther = false;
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
        const bool afterLt = write > 0 && text[write - 1] == '<' && read < text.size();
        if (afterLt && text[read] == mark) {
            --write; // the removal joined a "<" and a mark into a new section
            read += 1;
            continue;
        }
        joinedOther = joinedOther || (afterLt && text[read] == other);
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

// Removing one kind of section can join the text into a section of the other kind, so the kinds
// take turns until a removal forms no section of the other kind.
bool removeDeclarations(std::string& text) {
    bool joined = false;
    if (!removeSections(text, '!', joined))
        return false;
    for (char mark = '?';; mark = mark == '!' ? '?' : '!') {
        if (!removeSections(text, mark, joined))
            return false;
        if (!joined)
            return true;
    }
}

bool isClosingTagAt(std::string_view text, std::string_view name, std::size_t p) {
    std::size_t end = p + 2 + name.size();
    return end < text.size() && text[p + 1] == '/' && text[end] == '>' &&
           sameShortText(text.substr(p + 2, name.size()), name);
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

// The value text[begin, end) with the five named references decoded, in one left-to-right pass,
// written straight into the value; the bytes after it are only looked at by the searches.
// Mobile numbers reach their readers without the international "+".
String valueOf(std::string_view name, std::string_view text, std::size_t begin, std::size_t end) {
    if (begin < end && text[begin] == '+' && sameShortText(name, "msisdn"))
        ++begin;
    const std::string_view raw = text.substr(begin, end - begin);
    // Positions within raw.
    const auto nextAmp = [&](std::size_t from) {
        const std::size_t at = findByte(text, '&', begin + from, end);
        return at == std::string_view::npos ? at : at - begin;
    };
    std::size_t amp = nextAmp(0);
    if (amp == std::string_view::npos)
        return String(raw);
    std::string out;
    out.reserve(raw.size());
    std::size_t done = 0;
    for (; amp != std::string_view::npos; amp = nextAmp(amp + 1)) {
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
    // One pass finds each element's end where its content ends. It gives up on what it cannot
    // read that way (a "<" inside a start tag, a closing tag that is not the open element's, an
    // element inside one of the same name, a failing document): the rule of the first "</name>"
    // then decides, each element's end searched for ahead of its content.
    XmlReader(std::string_view text, bool onePass) : text_(text), onePass_(onePass) {
        // Room for the nodes of a few levels of a small answer from the start: growing the stack
        // node by node cost a small answer more than its tree.
        pending_.reserve(32);
    }

    // Reads the first element of text into root; pos becomes the position after it.
    static bool readDocument(XmlNode& root, std::string_view text, std::size_t& pos) {
        const std::size_t lt = text.find('<');
        if (lt == std::string_view::npos)
            return false;
        // Read in one pass into an empty node, which is made empty again when that gives up.
        const bool blank =
            root.nameRef().isEmpty() && root.text_.isEmpty() && root.children_.isEmpty();
        if (blank && XmlReader(text, true).readElement(root, lt, text.size(), 0, pos))
            return true;
        if (blank) {
            root.children_.clear();
            root.name_ = NodeName();
            root.text_ = String();
        }
        return XmlReader(text, false).readElement(root, lt, text.size(), 0, pos);
    }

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
        const std::size_t gt = startTagEnd(lt, end);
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
            sameShortText(text_.substr(gt - name.size(), name.size()), name))
            return false;
        if (onePass_)
            return readContentInOnePass(node, gt + 1, level, pos);
        const std::string_view bounded = text_.substr(0, end);
        const std::size_t firstLt = findByte(text_, '<', gt + 1, end);
        const std::size_t close = findClosingTag(bounded, name, firstLt);
        if (close == std::string_view::npos || close + name.size() + 3 > end)
            return false;
        pos = close + name.size() + 3;
        return readContent(node, gt + 1, firstLt, close, level);
    }

    // The ">" of the start tag at lt within [lt, end). Read in one pass, the tag holds no "<"
    // and is no closing tag.
    std::size_t startTagEnd(std::size_t lt, std::size_t end) const {
        if (!onePass_)
            return findByte(text_, '>', lt, end);
        const std::size_t mark = findTagMark(text_, lt + 1);
        return mark != std::string_view::npos && text_[mark] == '>' && text_[lt + 1] != '/'
                   ? mark
                   : std::string_view::npos;
    }

    // The content [begin, end), whose first "<" is at firstLt (end when it has none).
    bool readContent(XmlNode& node, std::size_t begin, std::size_t firstLt, std::size_t end,
                     int level) {
        std::size_t pos = begin;
        // Character data before a child is dropped.
        for (std::size_t lt = firstLt; lt < end; lt = findByte(text_, '<', pos, end)) {
            if (!readChild(node, lt, end, level, pos))
                return false;
        }
        readText(node, pos, end);
        return true;
    }

    // The content from begin to the first closing tag at this level, which must be the node's
    // own. With no element of the same name open around it, that is the node's first "</name>":
    // the ones between lie in its children, whose own closing tags are the only ones there.
    bool readContentInOnePass(XmlNode& node, std::size_t begin, int level, std::size_t& pos) {
        const std::string_view name = node.nameRef().view();
        for (int outer = 0; outer < level; ++outer) {
            const OpenName& open = open_[outer];
            if (sameShortText({open.data, open.size}, name))
                return false;
        }
        open_[level] = {name.data(), name.size()};
        for (std::size_t at = begin;;) {
            const std::size_t lt = findByte(text_, '<', at);
            if (lt == std::string_view::npos)
                return false;
            if (lt + 1 < text_.size() && text_[lt + 1] == '/') {
                if (!isClosingTagAt(text_, name, lt))
                    return false;
                readText(node, at, lt);
                pos = lt + name.size() + 3;
                return true;
            }
            if (!readChild(node, lt, text_.size(), level, at))
                return false;
        }
    }

    bool readChild(XmlNode& node, std::size_t lt, std::size_t end, int level, std::size_t& pos) {
        auto* child = new XmlNode(&node);
        pending_.push_back(child);
        return readElement(*child, lt, end, level + 1, pos);
    }

    // The character data after the last child, [begin, end), without its leading whitespace.
    void readText(XmlNode& node, std::size_t begin, std::size_t end) {
        while (begin < end && isWhitespace(text_[begin]))
            ++begin;
        if (begin < end)
            node.text_ = valueOf(node.nameRef().view(), text_, begin, end);
    }

    // The characters [begin, end) between "<" and ">": the name, then name="value" pairs.
    bool readStartTag(XmlNode& node, std::size_t begin, std::size_t end, std::size_t base) {
        while (begin < end && isWhitespace(text_[begin]))
            ++begin;
        // One look at the few bytes of the name: where it ends, and whether a "/" stands in it.
        std::size_t space = begin;
        bool slash = false;
        for (; space < end && text_[space] != ' '; ++space)
            slash = slash || text_[space] == '/';
        if (space == end) {
            node.name_ = NodeName(text_.substr(begin, end - begin - (slash ? 1 : 0)));
            return true;
        }
        node.name_ = NodeName(text_.substr(begin, space - begin));
        for (std::size_t p = space + 1;;) {
            while (p < end && isWhitespace(text_[p]))
                ++p;
            if (p == end || (p + 1 == end && text_[p] == '/'))
                return true;
            const std::size_t eq = findByte(text_, '=', p, end);
            if (eq == std::string_view::npos || eq + 1 == end || text_[eq + 1] != '"')
                return false;
            const std::size_t endQuote = findByte(text_, '"', eq + 2, end);
            if (endQuote == std::string_view::npos)
                return false;
            const std::string_view name = text_.substr(p, eq - p);
            addAttribute(node, base, name, valueOf(name, text_, eq + 2, endQuote));
            p = endQuote + 1;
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
    bool onePass_;
    std::vector<XmlNode*> pending_;
    // Read in one pass: the names of the elements whose content is being read, by level. Plain
    // pairs, left unset until used, so that a reader costs nothing to make.
    struct OpenName {
        const char* data;
        std::size_t size;
    };
    OpenName open_[XmlNode::kMaxDepth + 1];
};

bool XmlNode::parse(String& text) {
    std::string cleaned = text.takeBytes();
    std::size_t pos = 0;
    const bool ok = removeDeclarations(cleaned) && XmlReader::readDocument(*this, cleaned, pos);
    if (ok)
        cleaned.erase(0, pos);
    text = String(std::move(cleaned));
    return ok;
}
