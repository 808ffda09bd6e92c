/*
 * Fixes the edge behaviour of the String class and of the date texts built on it. Positions and
 * lengths are in bytes, yet searches and the whole-character cuts respect UTF-8 boundaries, and a
 * separate group of calls counts code points. The time tests pass in a clock with a set time, so
 * their results do not depend on when they run.
 */
#include "core/String.h"
#include "core/TimeText.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

// A start position equal to the length is still valid: an empty search text is found there, at 3,
// while anything else gives -1.
TEST(String, FindBoundsAndNotFound) {
    String abc("abc");
    EXPECT_EQ(abc.find("x"), -1);
    EXPECT_EQ(abc.find("c"), 2);
    EXPECT_EQ(abc.find("a", 3), -1);
    EXPECT_EQ(abc.find("", 3), 3);
    EXPECT_EQ(abc.find("a", 4), -1);
    EXPECT_EQ(abc.findChar('a', 3), -1);
    EXPECT_EQ(abc.findChar('c', 2), 2);
    EXPECT_EQ(String("a/b/c").findLastChar('/'), 3);
    EXPECT_EQ(abc.findLastChar('x'), -1);
    EXPECT_EQ(String("ab;c,d").findFirstOf(",;"), 2);
    EXPECT_EQ(abc.findFirstOf(",;"), -1);
}

// Out-of-range arguments are clipped instead of failing: a negative start means 0, a count past
// the end stops at the end, and a count of zero or less gives empty text.
TEST(String, ClippingOfLeftMidRight) {
    String abc("abc");
    struct Case {
        String got;
        const char* want;
    } cases[] = {
        {abc.mid(0), "abc"},    {abc.mid(-3), "abc"}, {abc.mid(3), ""},    {abc.mid(1), "bc"},
        {abc.mid(1, 10), "bc"}, {abc.mid(3, 1), ""},  {abc.mid(1, 0), ""}, {abc.left(10), "abc"},
        {abc.left(0), ""},      {abc.left(-1), ""},   {abc.left(2), "ab"}, {abc.right(2), "bc"},
        {abc.right(5), "abc"},  {abc.right(0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(String, CharAccessEraseInsertLower) {
    String s("Hello");
    EXPECT_EQ(s.charAt(0), 'H');
    EXPECT_EQ(s.charAt(5), '\0');
    EXPECT_EQ(s.charAt(-1), '\0');
    // Writing past the end is ignored and does not lengthen the text, just as reading outside it
    // gives a zero character.
    s.setChar(9, 'x');
    s.setChar(0, 'J');
    EXPECT_EQ(s, "Jello");
    // The return value is the length left, not the number erased: "Jello" loses two characters and
    // 3 remain.
    EXPECT_EQ(s.erase(3, 100), 3);
    EXPECT_EQ(s, "Jel");
    s.insert(1, "AB");
    s.toLower();
    EXPECT_EQ(s, "jabel");
    // Length is in bytes: two for each accented letter and one for the T.
    EXPECT_EQ(String("\xC3\x89T\xC3\xA9").length(), 5);
}

TEST(String, FormatGrowsPast32Bytes) {
    String s("old");
    std::string longText(200, 'x');
    // The result is the length of the whole formatted text, 200 + 1, so nothing was cut at the
    // 32-byte mark.
    EXPECT_EQ(s.format("%s!", longText.c_str()), 201);
    EXPECT_EQ(s.str(), longText + "!");
    EXPECT_EQ(s.format("%s", ""), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(formatted("%u-%.2u", 7u, 3u), "7-03");
}

TEST(String, SearchesNeverMatchInsideACharacter) {
    // "é" is C3 A9 and "©" is C2 A9: a search for the tail byte alone or for a character
    // must not land inside another one.
    String text("caf\xC3\xA9 \xC2\xA9");
    EXPECT_EQ(text.find("\xA9"), -1);
    EXPECT_EQ(text.find("\xC2\xA9"), 6);
    EXPECT_EQ(text.findChar('\xA9'), -1);
    EXPECT_EQ(text.findLastChar('\xA9'), -1);
    // Byte 4 is A9 but belongs to "é", so the first hit is the space at 5.
    EXPECT_EQ(text.findFirstOf("\xA9 "), 5);
    // Four bytes would split "é", which occupies bytes 3 and 4, so the cut moves back to 3. Five
    // bytes include it whole.
    EXPECT_EQ(text.leftWhole(4), "caf");
    EXPECT_EQ(text.leftWhole(5), "caf\xC3\xA9");
    EXPECT_EQ(text.leftWhole(100), text);
}

// Here the limit is in characters, not bytes: two euro signs are six bytes and two emoji are
// eight. Asking for more than there are returns the whole text.
TEST(String, CharactersAreCountedAndCutAsCodePoints) {
    struct Case {
        const char* text;
        int characters;
        const char* firstTwo;
    } cases[] = {
        {"", 0, ""},
        {"abc", 3, "ab"},
        {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, "\xE2\x82\xAC\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80!", 3, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {"a\xF0\x9F\x98\x80", 2, "a\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(characterCount(c.text), c.characters);
        EXPECT_EQ(String(c.text).leftChars(2), c.firstTwo);
        EXPECT_EQ(String(c.text).leftChars(100), c.text);
        EXPECT_EQ(String(c.text).leftChars(0), "");
    }
}

// The pattern must cover the whole text and case matters. A question mark takes exactly one
// character, even a two-byte one. For "abcbd" against "a*b?", stopping the star at the first b
// leaves "cbd" for one question mark, so the matcher has to try again with the second b.
TEST(String, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Response", "Response", true},
        {"Response", "response", false},
        {"Response", "Resp", false},
        {"", "*", true},
        {"abc", "*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abcbd", "a*b?", true},
        {"abc", "a*d", false},
        {"\xC3\xA9", "?", true},
        {"x\xC3\xA9y", "x?y", true},
        {"", "?", false},
        {"aaa", "a*a*a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).match(c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

namespace {

// Returns the same moment on each call, which makes the expected texts exact.
class FixedClock : public Clock {
public:
    explicit FixedClock(LocalTime t) : t_(t) {}
    LocalTime localNow() const override { return t_; }

private:
    LocalTime t_;
};

} // namespace

TEST(TimeText, NowTextUsesTheClock) {
    EXPECT_EQ(nowText(FixedClock({2002, 5, 7, 9, 5, 0})), "2002-05-07 09:05:00");
    EXPECT_EQ(nowText(FixedClock({2026, 12, 31, 23, 59, 59})), "2026-12-31 23:59:59");
}

// The short form drops the year and seconds and strips leading zeros from month, day and hour, but
// keeps minutes at two digits. Unreadable text comes out as zeros, while empty text stays empty.
TEST(TimeText, ShortDateText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2002-05-07 09:05:00", "5/7 @ 9:05"},  {"2002-12-31 23:59:59", "12/31 @ 23:59"},
        {"2002-01-02 03:04:05", "1/2 @ 3:04"},  {"", ""},
        {"2002-01-02 10:10:00", "1/2 @ 10:10"}, {"garbage", "0/0 @ 0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortDateText(c.in), c.out) << c.in;
}

TEST(TimeText, ProgramVersion) {
    EXPECT_STREQ(kProgramVersion, "2.2.5.1");
}
