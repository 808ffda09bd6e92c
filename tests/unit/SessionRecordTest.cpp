/*
 * Pins the limits and reset rules of the records that hold a user's profile and session. The
 * FixedText cases show that capacity is counted in characters, not bytes. The ProfileRecord cases
 * check starting values, both forms of clear, and how flags are read from the status text. The
 * SessionRecord case fills a session and ends it, which relies on the same clearing that keeps the
 * login name.
 */
#include "core/SessionRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string repeated(const char* character, int times) {
    std::string text;
    for (int n = 0; n < times; ++n)
        text += character;
    return text;
}

} // namespace

// FixedText<6> keeps five characters, whether each takes one byte or four. In the mixed case, "ab"
// plus 400 characters is cut to "ab" plus three, again five.
TEST(FixedText, HoldsWidthLessOneCharactersWhateverTheirBytes) {
    for (const char* character : {"x", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(character);
        FixedText<6> field;
        field.set(repeated(character, 5));
        EXPECT_EQ(field, repeated(character, 5));
        field.set(repeated(character, 6));
        EXPECT_EQ(field, repeated(character, 5));
        field.set("ab" + repeated(character, 400));
        EXPECT_EQ(field, "ab" + repeated(character, 3));
    }
    FixedText<4> credits;
    credits.set("12345");
    EXPECT_EQ(credits, "123");
    credits.set("");
    EXPECT_TRUE(credits.isEmpty());
    // Broken UTF-8, one lead byte and a long run of continuation bytes, still fits the field.
    FixedText<2> one;
    one.set("\xC3" + std::string(40, '\x80'));
    // One character needs at most four UTF-8 bytes, so that bounds a field of one character even
    // when the bytes are malformed.
    EXPECT_LE(std::strlen(one.text()), 4u);
}

TEST(ProfileRecord, InitialAndClearedValues) {
    ProfileRecord p;
    EXPECT_EQ(p.personalTab, 0);
    EXPECT_EQ(p.zupTab, 1);
    EXPECT_EQ(p.followTime, "0");
    EXPECT_TRUE(p.cn.isEmpty());

    p.cn.set("a@b.c");
    p.givenName.set("Ann");
    p.credits.set("12");
    p.followTime.set("5min");
    p.autoLogin = 1;
    p.sound = 1;
    p.zupTab = 0;
    p.personalTab = 3;
    // With true, cn survives while the other fields go back to their initial values, which are not
    // all zero: zupTab returns to 1 and followTime to "0".
    p.clear(true);
    EXPECT_EQ(p.cn, "a@b.c");
    EXPECT_TRUE(p.givenName.isEmpty());
    EXPECT_TRUE(p.credits.isEmpty());
    EXPECT_EQ(p.followTime, "0");
    EXPECT_EQ(p.autoLogin, 0);
    EXPECT_EQ(p.sound, 0);
    EXPECT_EQ(p.zupTab, 1);
    EXPECT_EQ(p.personalTab, 0);
    p.clear();
    EXPECT_TRUE(p.cn.isEmpty());
}

// The status text is read as a number whose bits are flags. "9" is 8 + 1, so it both allows
// sending and denies access. "6" is 4 + 2, which sets neither of those bits yet no longer counts
// as awaiting the PIN. Empty text behaves like "0".
TEST(ProfileRecord, StatusBits) {
    struct Case {
        const char* status;
        bool awaitingPin, canSend, accessDenied;
    } cases[] = {
        {"", true, false, false}, {"0", true, false, false},  {"1", false, true, false},
        {"9", false, true, true}, {"6", false, false, false}, {"3", false, true, false},
    };
    for (const auto& c : cases) {
        ProfileRecord p;
        p.status.set(c.status);
        EXPECT_EQ(p.awaitingPin(), c.awaitingPin) << c.status;
        EXPECT_EQ(p.canSend(), c.canSend) << c.status;
        EXPECT_EQ(p.accessDenied(), c.accessDenied) << c.status;
    }
}

TEST(SessionRecord, LogoutKeepsOnlyTheLoginName) {
    SessionRecord s("zup.example");
    EXPECT_EQ(s.homeHost, "zup.example");
    EXPECT_EQ(s.serverBase, "zup.example");
    EXPECT_EQ(s.serverDirectory, "/app");
    EXPECT_EQ(s.maxMessageLength, 160);
    s.skey = "k";
    s.profile.cn.set("a@b.c");
    s.profile.mobile.set("821234567");
    s.profile.status.set("1");
    s.endSession();
    EXPECT_TRUE(s.skey.isEmpty());
    EXPECT_EQ(s.profile.cn, "a@b.c");
    EXPECT_TRUE(s.profile.mobile.isEmpty());
    EXPECT_TRUE(s.profile.status.isEmpty());
}
