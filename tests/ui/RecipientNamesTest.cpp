/*
 * Checks the helpers that turn phone numbers, contacts and account fields into text, and the list
 * that holds chosen recipients. Contacts are small XML trees parsed from strings, and most tests
 * run a table of inputs against expected results. A number is matched to a contact in two ways, by
 * its last digits or by its national part, and the tables show where the two disagree. No window
 * or service is needed.
 */
#include "messaging/RecipientNames.h"
#include "ParsedTree.h"
#include "core/XmlNode.h"
#include "messaging/AccountStatusLabel.h"
#include "messaging/ContactRow.h"
#include "messaging/RecipientList.h"
#include "messaging/TypedNumber.h"

#include <gtest/gtest.h>

namespace {

// The third contact has an empty number on purpose: a search for an empty number must not find it.
const char* contactsXml = "<Response>"
                          "<Contact><ctGUID>a1</ctGUID><displayName>ann</displayName>"
                          "<msisdn>27821110001</msisdn></Contact>"
                          "<Contact><ctGUID>b2</ctGUID><displayName>ben</displayName>"
                          "<msisdn>27821110002</msisdn></Contact>"
                          "<Contact><ctGUID>c3</ctGUID><displayName>nobody</displayName>"
                          "<msisdn></msisdn></Contact>"
                          "</Response>";

// One number goes through both lookups. By tail, 0821110002 ends in 21110002 like ben's
// 27821110002 and gives ben; by national part no country code can be taken off, so nothing
// matches. The fallback is the number itself, or in the short form "#" and its last four digits.
struct NameCase {
    const char* number;
    bool shortForm;
    const char* byTail;
    const char* byNational;
};

TEST(RecipientNames, ContactNameOrNumber) {
    const auto contacts = tree(contactsXml);
    const NameCase cases[] = {
        {"27821110001", false, "ann", "ann"},
        {"0821110002", true, "ben", "#0002"},     // tail of 8 matches; no country code in it
        {"+27821110002", false, "ben", "ben"},    // "+" dropped for the national part
        {"44821110001", true, "ann", "ann"},      // same national part in another country
        {"270821110002", true, "ben", "#0002"},   // same tail, another national part
        {"5550199", false, "5550199", "5550199"}, // unknown
        {"5550199", true, "#0199", "#0199"},
        {"", true, "#", "#"}, // an empty number matches no one
    };
    for (const NameCase& c : cases) {
        // The element has no parent and lives on the stack, apart from the contacts it is looked
        // up in.
        XmlNode element(nullptr, "Message");
        element.addChild("msisdn", c.number);
        EXPECT_EQ(nameByNumberTail(*contacts, element, c.shortForm), c.byTail) << c.number;
        EXPECT_EQ(nameByNationalNumber(*contacts, element, c.shortForm), c.byNational) << c.number;
    }
}

TEST(RecipientNames, SummaryOfOneOrMany) {
    const auto contacts = tree(contactsXml);
    const auto one = tree("<Message><Recipient><msisdn>27821110002</msisdn></Recipient></Message>");
    const auto two = tree("<Message><Recipient><msisdn>27821110002</msisdn></Recipient>"
                          "<Recipient><msisdn>27821110001</msisdn></Recipient></Message>");
    EXPECT_EQ(recipientsSummary(*contacts, *one, true), "ben");
    // With more than one recipient no name is given, even though both are known contacts.
    EXPECT_EQ(recipientsSummary(*contacts, *two, true), "[...]");
}

TEST(RecipientList, OwnsDeepCopiesInOrder) {
    auto contacts = tree(contactsXml);
    RecipientList list;
    list.appendContact(*contacts->find("Contact"));
    list.appendNumber("0821234567");
    // The contact list changes; the picked copy does not.
    contacts->find("displayName", "ann")->setText("changed");
    // Freeing the whole tree goes further than the changed name: an entry that still pointed into
    // it would now dangle.
    contacts.reset();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.entries().first()->childText("displayName"), "ann");
    EXPECT_EQ(list.entries().first()->childText("ctGUID"), "a1");
    EXPECT_EQ(list.entries().last()->childText("msisdn"), "0821234567");
    // A typed number belongs to no contact, so its entry carries this fixed id in place of a real
    // one.
    EXPECT_EQ(list.entries().last()->childText("ctGUID"), "bogus");
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

TEST(TypedNumber, DetectedAtTheStartOfTheText) {
    // The number is what stands before the first space after position 0, at least ten characters
    // long and all digits but for a leading plus, which is dropped. A number starting with 0 is
    // kept as typed, while 2782123456 fails because 27 leaves only eight digits.
    const std::pair<const char*, const char*> cases[] = {
        {"0821234567 hello", "0821234567"},
        {"+27821234567 hi", "27821234567"},
        {"27821234567 hi", "27821234567"},
        {"082123456 nine digits", ""}, // fewer than ten characters before the space
        {"082123456a hi", ""},         // a letter
        {"08212-34567 hi", ""},        // punctuation
        {"2782123456 hi", ""},         // eight digits after the code
        {"0821234567", ""},            // no space
        {" 0821234567 hi", ""},        // the space at 0 does not count; the next is at 11
        {"9990000000000 hi", ""},      // no such country code
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(typedNumberOf(text), number) << text;
}

// The remaining time is in seconds and shown in the largest whole unit, rounded down: 90 gives 1m.
// From 604800, a week, it is left out, as it is for zero and below.
struct LabelCase {
    const char* subExpiry;
    const char* credits;
    const char* status;
    const char* label; // null: unchanged
};

TEST(AccountStatusLabel, EveryBranch) {
    // Status alters the label as well: 10 hides time and credits, 2 hides them behind "receive
    // only", and 6 and 4 put a word in place of the time. With status 1, credits of zero or less
    // turn into "payment", and a single credit is "zup" without the s.
    const LabelCase cases[] = {
        {"", "12", "1", nullptr},
        {"90", "12", "1", ":: 1m:12 zups"},
        {"3600", "12", "1", ":: 1hrs:12 zups"},
        {"86400", "12", "1", ":: 1d:12 zups"},
        {"604800", "12", "1", ":: 12 zups"},
        {"59", "12", "1", ":: 59s:12 zups"},
        {"0", "12", "1", ":: 12 zups"},
        {"-5", "1", "1", ":: 1 zup"},
        {"59", "1", "1", ":: 59s:1 zup"},
        {"59", "0", "1", ":: 59s:payment"},
        {"59", "-3", "1", ":: 59s:payment"},
        {"59", "-1", "", "payment"},
        {"59", "5", "", ":: 5 zups"},
        {"59", "5", "10", "access denied"},
        {"59", "5", "6", ":: expired :5 zups"},
        {"59", "5", "2", ":: receive only"},
        {"59", "5", "4", ":: send only :5 zups"},
    };
    for (const LabelCase& c : cases) {
        const auto label = accountStatusLabel(c.subExpiry, c.credits, c.status);
        // An empty expiry yields no label at all, so there is no value to compare and the loop
        // moves on.
        if (!c.label) {
            EXPECT_FALSE(label.has_value());
            continue;
        }
        ASSERT_TRUE(label.has_value()) << c.subExpiry;
        EXPECT_EQ(*label, c.label) << c.subExpiry << " " << c.credits << " " << c.status;
    }
}

TEST(ContactRow, NationalForTheUsersOwnCodeElseInternational) {
    // With the user's own code, 27821110001 loses the 27 and gains a 0, unless a 0 already follows
    // the code. Under +44 the same number keeps its code behind a plus. Without a number the row
    // is the bare name, with no tab after it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"27821110001", "+27", "ann\t0821110001"},
        {"270821110001", "+27", "ann\t0821110001"}, // already starts with 0
        {"+27821110001", "+27", "ann\t0821110001"},
        {"27821110001", "+44", "ann\t+27821110001"},
        {"", "+27", "ann"},
    };
    for (const auto& [number, ownCode, row] : cases) {
        XmlNode contact(nullptr, "Contact");
        contact.addChild("displayName", "ann");
        contact.addChild("msisdn", number);
        EXPECT_EQ(contactRowText(contact, ownCode), row) << number;
    }
}

} // namespace
