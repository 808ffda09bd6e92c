#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parser takes its text by reference and removes what it has read, so it works on a copy and
// the caller's text stays intact.
bool parseInto(XmlNode& root, const std::string& text) {
    String body(text);
    return root.parse(body);
}

// Flattens a list into strings, so that one comparison checks both content and order. With a child
// name it takes that child's text instead of the node's own.
std::vector<std::string> texts(const SortedNodeList& list, const char* child = nullptr) {
    std::vector<std::string> out;
    for (const XmlNode* n : list)
        out.push_back(child ? n->childText(child).str() : n->text().str());
    return out;
}

} // namespace

TEST(XmlReader, DeclarationThenEnvelope) {
    XmlNode root;
    ASSERT_TRUE(parseInto(root, "<?xml version=\"1.0\"?>\r\n<Response><rc>0</rc></Response>"));
    EXPECT_EQ(root.name(), "Response");
    ASSERT_EQ(root.children().count(), 1);
    EXPECT_EQ(root.childText("rc"), "0");
    // The search starts with the node itself, so a root can be found by its own name.
    EXPECT_EQ(root.find("Response"), &root);
    EXPECT_EQ(root.children().first()->depth(), 1);
    EXPECT_EQ(root.children().first()->parent(), &root);
}

// Attributes and child elements are read back in the same way, so callers need not know which form
// the service used.
TEST(XmlReader, AttributesAreChildrenInOrder) {
    XmlNode a, b;
    ASSERT_TRUE(parseInto(a, "<Account status=\"1\" cn=\"a@b.c\"/>"));
    ASSERT_EQ(a.children().count(), 2);
    EXPECT_EQ(a.children().first()->name(), "status");
    EXPECT_EQ(a.children().last()->name(), "cn");
    EXPECT_EQ(a.children().last()->text(), "a@b.c");
    EXPECT_TRUE(a.children().first()->children().isEmpty());
    // Both forms give the same tree.
    ASSERT_TRUE(parseInto(b, "<Account><status>1</status><cn>a@b.c</cn></Account>"));
    EXPECT_EQ(b.childText("status"), "1");
    EXPECT_EQ(b.childText("cn"), "a@b.c");
}

// Entities are decoded once: "&amp;lt;" becomes "&lt;" and not "<". Numeric and unknown references
// stay as written. Leading spaces are dropped but trailing ones kept. Just one plus sign is
// removed, and only for msisdn, in elements and attributes alike, so "++1" becomes "+1" while
// mobile keeps its plus.
TEST(XmlReader, TextsDecodingAndMsisdn) {
    struct Case {
        const char* doc;
        const char* text;
    } cases[] = {
        {"<x>&amp;lt;b&amp;gt;</x>", "&lt;b&gt;"},
        {"<x>&lt;&gt;&amp;&apos;&quot;&#65;&foo;</x>", "<>&'\"&#65;&foo;"},
        {"<x>  x </x>", "x "},
        {"<msisdn>+27821234567</msisdn>", "27821234567"},
        {"<msisdn>27821234567</msisdn>", "27821234567"},
        {"<msisdn>++1</msisdn>", "+1"},
        {"<mobile>+27</mobile>", "+27"},
        {"<x></x>", ""},
        {"<x>caf\xC3\xA9</x>", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        XmlNode root;
        ASSERT_TRUE(parseInto(root, c.doc)) << c.doc;
        EXPECT_EQ(root.text(), c.text) << c.doc;
    }
    XmlNode attr;
    ASSERT_TRUE(parseInto(attr, "<R msisdn=\"+4471\" m=\"a&amp;b\"/>"));
    EXPECT_EQ(attr.childText("msisdn"), "4471");
    EXPECT_EQ(attr.childText("m"), "a&b");
}

TEST(XmlReader, Failures) {
    const char* docs[] = {
        "<a><a>1</a></a>",           // same name inside: first "</a>" ends it
        "<!-- comment --><a>1</a>",  // standard comment, no "!>" after it
        "<a>1</a><!-- trailing",     // the whole text is cleaned first
        "<? never closed <a/>",      //
        "< a",                       // no ">"
        "",                          // no element
        "just text",                 //
        "<a b='1'/>",                // single quotes
        "<a b=1/>",                  // unquoted
        "<a b=\"1/>",                // no closing quote
        "<a b/>",                    // no "="
        "<a><b></a>",                // child without its end
        "<a>",                       //
        "<a><b x=\"</a>\"/></a>",    // the first "</a>" stands in the child's start tag
        "<a><b><c></a></c></b></a>", // the first "</a>" stands inside a grandchild
    };
    for (const char* doc : docs) {
        XmlNode root;
        EXPECT_FALSE(parseInto(root, doc)) << doc;
    }
}

// Each element ends at its first "</name>", wherever the forms inside it put their marks.
TEST(XmlReader, ElementsEndAtTheirFirstClosingTag) {
    struct Case {
        const char* doc;
        const char* tree;
    } cases[] = {
        {"<a><b>1</b><c>2</c>3</a>", "a=3(b=1 c=2)"},
        {"<a><b x=\"<\"/>1</a>", "a=1(b(x=<))"},            // a "<" inside a start tag
        {"<a></y>t<//></a>", "a(/=t)"},                     // a stray closing tag is an element
        {"<a><b><a/></b></a>", "a(b(a))"},                  // an empty element of the same name
        {"<a><b><c>1</c></b>2</a><a>3</a>", "a=2(b(c=1))"}, // the first element only
    };
    const auto shape = [](const XmlNode& node, const auto& self) -> std::string {
        std::string out = node.name().str();
        if (!node.text().isEmpty())
            out += "=" + node.text().str();
        if (node.children().isEmpty())
            return out;
        out += "(";
        for (const XmlNode* child : node.children())
            out += (child == node.children().first() ? "" : " ") + self(*child, self);
        return out + ")";
    };
    for (const auto& c : cases) {
        XmlNode root;
        ASSERT_TRUE(parseInto(root, c.doc)) << c.doc;
        EXPECT_EQ(shape(root, shape), c.tree) << c.doc;
    }
}

TEST(XmlReader, LenientForms) {
    XmlNode root;
    // A declaration starting with "<!" is skipped up to "!>", not up to a plain ">".
    ASSERT_TRUE(parseInto(root, "<!DOCTYPE x !><a>1</a>"));
    EXPECT_EQ(root.text(), "1");

    XmlNode named;
    ASSERT_TRUE(parseInto(named, "<a/>"));
    EXPECT_EQ(named.name(), "a");

    XmlNode spaced;
    ASSERT_TRUE(parseInto(spaced, "<a  x=\"1\"   y=\"2\" />"));
    EXPECT_EQ(spaced.childText("y"), "2");

    // A repeated attribute name sets the existing child instead of adding one.
    XmlNode repeated;
    ASSERT_TRUE(parseInto(repeated, "<a x=\"1\" x=\"2\"/>"));
    EXPECT_EQ(repeated.children().count(), 1);
    EXPECT_EQ(repeated.childText("x"), "2");

    // Only the first element is read; the rest of the text stays behind.
    XmlNode first;
    String body("<a>1</a> <b>2</b>");
    ASSERT_TRUE(first.parse(body));
    // The text left behind starts right after the first end tag, so the space before the next
    // element is still there.
    EXPECT_EQ(body, " <b>2</b>");
}

// Text before a child is lost, whether that child is empty or has content of its own. What follows
// the last child becomes the node's text.
TEST(XmlReader, MixedContentKeepsOnlyTrailingText) {
    XmlNode a, b;
    ASSERT_TRUE(parseInto(a, "<p>before<c/>after</p>"));
    EXPECT_EQ(a.text(), "after");
    ASSERT_TRUE(parseInto(b, "<p>before<c>1</c>after</p>"));
    EXPECT_EQ(b.text(), "after");
    EXPECT_EQ(b.childText("c"), "1");
}

TEST(XmlReader, DeepNestingFailsInsteadOfOverflowing) {
    // Each level has its own name because an element inside another of the same name cannot be
    // read. Two levels give "<n0><n1></n1></n0>".
    auto nested = [](int levels) {
        std::string doc;
        for (int i = 0; i < levels; ++i)
            doc += "<n" + std::to_string(i) + ">";
        for (int i = levels - 1; i >= 0; --i)
            doc += "</n" + std::to_string(i) + ">";
        return doc;
    };
    XmlNode ok, tooDeep, hostile;
    EXPECT_TRUE(parseInto(ok, nested(XmlNode::kMaxDepth)));
    // The exact limit passes and two levels more fail; the level in between is left open here.
    EXPECT_FALSE(parseInto(tooDeep, nested(XmlNode::kMaxDepth + 2)));
    std::string opens;
    for (int i = 0; i < 100000; ++i)
        opens += "<a>";
    // With 100000 open tags, a reader that recursed without a limit could run out of stack before
    // it noticed the missing end tags.
    EXPECT_FALSE(parseInto(hostile, opens));
}

TEST(XmlNode, FindChildTextAndAncestors) {
    XmlNode root;
    ASSERT_TRUE(parseInto(root, "<R><x>1</x><x>2</x><M id=\"7\"><t>hi</t></M><Mo>z</Mo></R>"));
    // When several children share a name, the last one wins.
    EXPECT_EQ(root.childText("x"), "2");
    EXPECT_EQ(root.childText("nope"), "");
    // The question mark needs one more character, so this skips M and matches Mo.
    EXPECT_EQ(root.childText("M?"), "z");
    XmlNode* t = root.find("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->findAncestor("M"), root.find("M"));
    EXPECT_EQ(t->findAncestor("R"), &root);
    // The walk starts at the parent, so a node is not its own ancestor.
    EXPECT_EQ(t->findAncestor("t"), nullptr);
    EXPECT_EQ(root.find("x", "2")->text(), "2");
    // A null name matches any name, leaving the text to decide.
    EXPECT_EQ(root.find(nullptr, "hi"), t);
    EXPECT_EQ(root.find("M*", "z")->name(), "Mo");
    EXPECT_EQ(root.find("zz"), nullptr);
    // These helpers accept a null node and give empty text, so a failed search can be passed
    // straight on without a check.
    EXPECT_EQ(childTextOf(root.find("zz"), "t"), "");
    EXPECT_EQ(nodeText(nullptr), "");
    EXPECT_EQ(nodeName(t), "t");
}

// Without a sort key the nodes come in document order, including the one nested in X. Sorted by
// mdt, b and d share the earlier date and a and c the later one, and each pair keeps its document
// order.
TEST(XmlNode, FindAllOrderAndStableSort) {
    XmlNode root;
    ASSERT_TRUE(parseInto(root, "<R>"
                                "<Recipient n=\"a\" mdt=\"2002-01-03\"/>"
                                "<Recipient n=\"b\" mdt=\"2002-01-01\"/>"
                                "<X><Recipient n=\"c\" mdt=\"2002-01-03\"/></X>"
                                "<Recipient n=\"d\" mdt=\"2002-01-01\"/>"
                                "</R>"));
    EXPECT_EQ(texts(root.findAll("Recipient"), "n"),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(texts(root.findAll("Recipient", "*", "mdt"), "n"),
              (std::vector<std::string>{"b", "d", "a", "c"}));
    // A given list keeps its own key and collects across calls.
    SortedNodeList into{String("n")};
    root.find("X")->findAll("Recipient", "*", into);
    root.findAll("Recipient", "*", into);
    EXPECT_EQ(texts(into, "n"), (std::vector<std::string>{"a", "b", "c", "c", "d"}));
    // The nodes still belong to the tree, so the list must not delete them and must not be used
    // after the tree is gone.
    EXPECT_FALSE(into.ownsItems());
}

TEST(XmlNode, SortedInsertionOfManyNodesIsStable) {
    XmlNode root;
    for (int i = 0; i < 10000; ++i) {
        XmlNode& m = root.addChild("M");
        // There are 100 distinct keys with 100 nodes each, so both the ordering and the handling
        // of ties get a real load.
        m.addChild("k", std::to_string(i % 100));
        m.addChild("i", std::to_string(i));
    }
    SortedNodeList list = root.findAll("M", "*", "k");
    ASSERT_EQ(list.count(), 10000);
    const XmlNode* previous = nullptr;
    for (const XmlNode* m : list) {
        if (previous) {
            String a = previous->childText("k"), b = m->childText("k");
            ASSERT_FALSE(b < a);
            if (a == b) {
                // The positions must be compared as numbers: 200 comes before 1000, but as text
                // "1000" would sort first.
                ASSERT_LT(std::stoi(previous->childText("i").str()),
                          std::stoi(m->childText("i").str()));
            }
        }
        previous = m;
    }
}

// Setting status a second time replaces its text, while empty is added twice, which makes three
// children. setChildText then changes the value that childText reads back, even with two children
// of that name.
TEST(XmlNode, EditingTheTree) {
    XmlNode root(nullptr, "Message");
    root.setAttribute("status", "1");
    root.setAttribute("status", "2");
    root.setAttribute("empty", "");
    root.setAttribute("empty", "x"); // an empty text counts as absent: appended again
    EXPECT_EQ(root.children().count(), 3);
    EXPECT_EQ(root.childText("status"), "2");
    root.setChildText("empty", "y");
    EXPECT_EQ(root.childText("empty"), "y");
    EXPECT_EQ(root.children().first()->depth(), 1);
}

TEST(XmlNode, DetachHandsOverOwnership) {
    XmlNode root;
    ASSERT_TRUE(parseInto(root, "<R><a><b>1</b></a><c/></R>"));
    XmlNode* a = root.find("a");
    XmlNode empty;
    // Detaching through a node without children still unlinks the child from its parent.
    EXPECT_TRUE(empty.detach(a));
    EXPECT_EQ(a->parent(), nullptr);
    // The detached node becomes the top of its own tree, so depths below it change too: b goes
    // from 2 to 1.
    EXPECT_EQ(a->depth(), 0);
    EXPECT_EQ(a->find("b")->depth(), 1);
    EXPECT_EQ(root.children().count(), 1);
    EXPECT_FALSE(root.detach(a)); // no parent any more
    EXPECT_FALSE(root.detach(nullptr));
    // Once detached, the node belongs to the caller, and the root will no longer delete it.
    delete a;
}

TEST(XmlNode, CopyFromIsDeepAndSafeWithOwnDescendant) {
    XmlNode source;
    ASSERT_TRUE(parseInto(source, "<M id=\"1\"><R><msisdn>27</msisdn></R></M>"));
    XmlNode copy(nullptr, "old", "text");
    copy.addChild("gone");
    // The copy replaces everything the target had: its name, its text, which becomes empty here,
    // and its children, so "gone" disappears.
    copy.copyFrom(source);
    EXPECT_EQ(copy.name(), "M");
    EXPECT_EQ(copy.text(), "");
    EXPECT_EQ(copy.childText("id"), "1");
    ASSERT_NE(copy.find("msisdn"), nullptr);
    // A different address shows that the nodes were duplicated and not shared with the source
    // tree.
    EXPECT_NE(copy.find("msisdn"), source.find("msisdn"));
    EXPECT_EQ(copy.find("msisdn")->depth(), 2);
    EXPECT_EQ(copy.find("msisdn")->findAncestor("M"), &copy);
    EXPECT_EQ(copy.find("gone"), nullptr);

    // The source sits inside the target, so it has to be copied before the target's old children
    // are deleted; otherwise the copy would read freed nodes.
    copy.copyFrom(*copy.find("R"));
    EXPECT_EQ(copy.name(), "R");
    EXPECT_EQ(copy.childText("msisdn"), "27");
    // Copying a node onto itself must leave it unchanged, not empty it first.
    copy.copyFrom(copy);
    EXPECT_EQ(copy.childText("msisdn"), "27");
}
