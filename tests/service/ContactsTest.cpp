/*
 * Exercises the contact list of an account through /app/contacts.asp: listing, adding, updating
 * and deleting, the length limits, and refusals. Requests go through a small helper that puts the
 * account's session in front of the action's own fields. After changes the tests read the list
 * again, so an action is judged by what is stored as well as by its answer.
 */
#include "Zupd.h"

#include <gtest/gtest.h>

namespace {

// Binds one account's session to a running Zupd. The Zupd is held by reference and must outlive
// this object.
struct Contacts {
    Zupd& zupd;
    std::string cn;
    std::string skey;

    // The rest starts with an ampersand because it is appended to the session fields; left empty,
    // the call asks for the list.
    Reply call(const std::string& rest = "") {
        return zupd.post("/app/contacts.asp", sessionOf(cn, skey) + rest);
    }
    std::vector<std::string> names() {
        std::vector<std::string> list;
        // pugixml nodes are only handles into a document, so the reply stays in a variable for the
        // length of the loop.
        Reply reply = call();
        for (auto c : reply.response().children("Contact"))
            list.push_back(c.attribute("displayName").value());
        return list;
    }
};

TEST(Contacts, ListAddUpdateErase) {
    Zupd zupd;
    Contacts ann{zupd, demo::ann, zupd.login(demo::ann, demo::annPassword)};
    EXPECT_EQ(ann.names(), (std::vector<std::string>{"Ben", "Echo"}));

    // The number goes in as +27831234567 and is expected back as 27831234567, without the plus.
    Reply added = ann.call("&action=add&displayName=Cleo&msisdn=%2B27831234567&mail=cleo%40x.test");
    ASSERT_EQ(added.rc(), "0") << added.body;
    pugi::xml_node contact = added.response().child("Contact");
    std::string id = contact.attribute("ctGUID").value();
    EXPECT_FALSE(id.empty());
    EXPECT_STREQ(contact.attribute("msisdn").value(), "27831234567");
    EXPECT_STREQ(contact.attribute("mail").value(), "cleo@x.test");

    Reply updated =
        ann.call("&action=update&ct=" + id + "&displayName=Cleo%20B&msisdn=27831234568&mail=");
    ASSERT_EQ(updated.rc(), "0");
    EXPECT_STREQ(updated.response().child("Contact").attribute("displayName").value(), "Cleo B");
    EXPECT_EQ(updated.response().child("Contact").attribute("ctGUID").value(), id);
    // Cleo B was added last but is expected between Ben and Echo, so the list is in name order
    // here.
    EXPECT_EQ(ann.names(), (std::vector<std::string>{"Ben", "Cleo B", "Echo"}));

    // Delete takes several ids separated by semicolons and answers for each in turn: 0 for the
    // contact erased, 1 for the id that does not exist.
    Reply erased = ann.call("&action=delete&ct=" + id + ";{missing}");
    pugi::xml_node first = erased.response().child("Contact");
    EXPECT_EQ(first.attribute("ctGUID").value(), id);
    EXPECT_STREQ(first.attribute("rc").value(), "0");
    EXPECT_STREQ(first.next_sibling("Contact").attribute("rc").value(), "1");
    EXPECT_EQ(ann.names(), (std::vector<std::string>{"Ben", "Echo"}));
}

TEST(Contacts, NamesAndAddressesAreCountedInCharacters) {
    Zupd zupd;
    Contacts ann{zupd, demo::ann, zupd.login(demo::ann, demo::annPassword)};
    int number = 0;
    // One character of two, three and four bytes in UTF-8. Forty-nine of them take 98, 147 and 196
    // bytes, so a limit counted in bytes would not treat the three alike.
    for (const std::string c : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(c);
        std::string name;
        for (int n = 0; n < 49; ++n)
            name += c;
        // 42 characters and the 7 of "@x.test" make 49, the same length as the name. Multiplying
        // by the size of c cuts between whole characters.
        const std::string mail = name.substr(0, 42 * c.size()) + "@x.test";
        // The counter gives each attempt its own number. Nine attempts use the digits 0 to 8, so
        // the number keeps its 11 digits.
        const auto add = [&](const std::string& displayName, const std::string& address) {
            return ann
                .call("&action=add&displayName=" + formEncode(displayName) + "&msisdn=2783123456" +
                      std::to_string(number++) + "&mail=" + formEncode(address))
                .rc();
        };
        EXPECT_EQ(add(name, mail), "0");
        // Each refusal makes one field 50 characters long and leaves the other at the accepted 49,
        // so the refusal can be put down to that field.
        EXPECT_NE(add(name + c, mail), "0");
        EXPECT_NE(add(name, mail + c), "0");
    }
}

TEST(Contacts, RefusalsAndOtherAccountsContacts) {
    Zupd zupd;
    Contacts ann{zupd, demo::ann, zupd.login(demo::ann, demo::annPassword)};
    Contacts ben{zupd, demo::ben, zupd.login(demo::ben, demo::benPassword)};
    std::string bensFirst = ben.call().response().child("Contact").attribute("ctGUID").value();

    EXPECT_EQ(ann.call("&action=add&displayName=&msisdn=27831234567").rc(), "215");
    EXPECT_EQ(ann.call("&action=add&displayName=X&msisdn=27abc").rc(), "215");
    // Ann sends a real id that belongs to Ben. The update is refused, and the delete below gets
    // the same 1 as an id that does not exist.
    EXPECT_EQ(
        ann.call("&action=update&ct=" + bensFirst + "&displayName=Mine&msisdn=27831234567").rc(),
        "260");
    EXPECT_STREQ(ann.call("&action=delete&ct=" + bensFirst)
                     .response()
                     .child("Contact")
                     .attribute("rc")
                     .value(),
                 "1");
    EXPECT_EQ(ann.call("&action=dance").rc(), "215");
    // Ben's list is read again to show that neither attempt changed it.
    EXPECT_EQ(ben.names(), (std::vector<std::string>{"Ann", "Echo"}));
    EXPECT_TRUE(ann.call("&action=add&displayName=Nobody").response().child("Contact"))
        << "a contact without a number is allowed";
}

} // namespace
