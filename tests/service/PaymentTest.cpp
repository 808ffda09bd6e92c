#include "Zupd.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// Both numbers pass the Luhn check, with sums 8 + 14 + 8 = 30 and 8 + 2 = 10. The second is
// therefore accepted on entry and declined later, when the payment is processed.
const std::string paysCard = "4111111111111111";
const std::string declinedCard = "4000000000000002";

struct Purchase {
    Zupd& zupd;
    std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string tkey{};

    Reply buy(const std::string& code) {
        Reply r = zupd.post("/app/buy.asp", session + "&package=" + code);
        // Each buy replaces the key, and an answer without a tkey leaves it empty. After a refused
        // buy, a new one is needed before paying.
        tkey = r.response().attribute("tkey").value();
        return r;
    }
    // The expiry is month then year in two digits each: 1299 is month 12 of year 99. The package
    // has to be the one that was bought.
    std::string card(const std::string& number, const std::string& code = "Z25",
                     const std::string& expiry = "1299") {
        return "tkey=" + tkey + "&ccName=Ann%20Demo&ccNum=" + number + "&ccExpiry=" + expiry +
               "&ccCVV2=123&package=" + code + "&ccAddr=" + formEncode(demo::ann);
    }
    Reply pay(const std::string& number, const std::string& action) {
        // The last argument sends the request over TLS. Without it the same path answers 404, as
        // the end of Refusals checks.
        return zupd.post("/pay.asp", card(number) + "&action=" + action, true);
    }
    // Polls the payment site until the status is final.
    Reply settle() {
        Reply r;
        waitUntil(
            [&] {
                r = zupd.get("/poll.asp?tkey=" + tkey, true);
                // Zero and above are final: 0 is paid, 5 is declined. A missing or unreadable
                // status becomes -1 and counts as pending, and a pending answer must carry spt
                // "1".
                if (r.response().attribute("payStatus").as_int(-1) >= 0)
                    return true;
                EXPECT_STREQ(r.response().attribute("spt").value(), "1");
                return false;
            },
            "a final payment status");
        return r;
    }
    std::string credits() {
        return zupd.get("/app/poll.asp?" + session).find("Account").attribute("credits").value();
    }
};

TEST(Payment, PackagesOnOffer) {
    Zupd zupd;
    Purchase p{zupd};
    Reply r = zupd.post("/app/packages.asp", p.session);
    ASSERT_EQ(r.rc(), "0");
    std::vector<std::string> rows;
    for (auto package : r.response().children("Package"))
        rows.push_back(std::string(package.attribute("order").value()) + " " +
                       package.attribute("code").value() + " " +
                       package.attribute("amtCurrency").value() + package.attribute("amt").value() +
                       " " + package.text().get());
    // Each row joins order, code, currency with amount, and text, so one comparison checks both
    // the content and the sequence.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 Z10 $5.00 10 zups", "2 Z25 $10.00 25 zups",
                                              "3 Z150 $50.00 150 zups",
                                              "4 M30 $100.00 1000 zups and 30 days"}));
    EXPECT_STREQ(r.response().child("Message").text().get(), "zups never expire");
}

TEST(Payment, FromBuyToPaid) {
    Zupd zupd;
    Purchase p{zupd};
    Reply bought = p.buy("Z25");
    ASSERT_EQ(bought.rc(), "0") << bought.body;
    EXPECT_EQ(p.tkey.size(), 32u);
    EXPECT_EQ(bought.find("SecureSite").attribute("URL").value(),
              "https://127.0.0.1:" + std::to_string(zupd.httpsPort()));
    EXPECT_EQ(zupd.post("/validate.asp", "tkey=" + p.tkey, true).rc(), "0");

    Reply submitted = p.pay(paysCard, "submit");
    ASSERT_EQ(submitted.rc(), "0") << submitted.body;
    EXPECT_NE(std::string(submitted.response().attribute("zarMsg").value()).find("$10.00"),
              std::string::npos);
    EXPECT_STREQ(submitted.response().attribute("eqvMsg").value(), "25 zups");

    Reply confirmed = p.pay(paysCard, "confirm");
    ASSERT_EQ(confirmed.rc(), "0");
    EXPECT_STREQ(confirmed.response().attribute("payStatus").value(), "-1");
    EXPECT_STREQ(confirmed.response().attribute("spt").value(), "1");

    Reply paid = p.settle();
    EXPECT_STREQ(paid.response().attribute("payStatus").value(), "0") << paid.body;
    EXPECT_TRUE(paid.find("Message").empty());
    EXPECT_EQ(p.credits(), "75");
    p.settle();
    EXPECT_EQ(p.credits(), "75") << "credits are added once";
    EXPECT_EQ(zupd.admin({"charges", demo::ann}), "Z25\n") << "and the card charged once";
    EXPECT_EQ(p.pay(paysCard, "confirm").rc(), "250") << "a finished payment cannot go again";
}

TEST(Payment, DeclinedCardEndsInAFailedStatusWithItsMessage) {
    Zupd zupd;
    Purchase p{zupd};
    p.buy("Z25");
    zupd.post("/validate.asp", "tkey=" + p.tkey, true);
    ASSERT_EQ(p.pay(declinedCard, "submit").rc(), "0");
    ASSERT_EQ(p.pay(declinedCard, "confirm").rc(), "0");
    Reply failed = p.settle();
    EXPECT_STREQ(failed.response().attribute("payStatus").value(), "5");
    EXPECT_STREQ(failed.response().attribute("tranStatus").value(), "2");
    EXPECT_FALSE(std::string(failed.find("Message").text().get()).empty());
    EXPECT_EQ(p.credits(), "50");
    EXPECT_EQ(zupd.admin({"charges", demo::ann}), "") << "a declined card is not charged";
}

TEST(Payment, Refusals) {
    Zupd zupd;
    Purchase p{zupd};
    EXPECT_EQ(p.buy("NOPE").rc(), "240");
    p.buy("Z10");
    EXPECT_EQ(zupd.post("/validate.asp", "tkey=0123", true).rc(), "250");
    // Neither validate nor submit has been called for this tkey yet.
    EXPECT_EQ(p.pay(paysCard, "confirm").rc(), "250") << "confirm before submit";
    zupd.post("/validate.asp", "tkey=" + p.tkey, true);
    // Each entry departs from a good one for Z10, the package bought above. In the first, the last
    // digit goes from 1 to 2, so the Luhn sum is 31 and no longer a multiple of 10.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"Luhn", p.card("4111111111111112", "Z10")},
        {"short number", p.card("41111111111111", "Z10")},
        {"expired", p.card(paysCard, "Z10", "0120")},
        {"bad month", p.card(paysCard, "Z10", "1399")},
        {"other package", p.card(paysCard, "Z150")},
        {"no holder",
         "tkey=" + p.tkey + "&ccName=&ccNum=" + paysCard + "&ccExpiry=1299&ccCVV2=123&package=Z10"},
        {"short cvv",
         "tkey=" + p.tkey + "&ccName=A&ccNum=" + paysCard + "&ccExpiry=1299&ccCVV2=12&package=Z10"},
    };
    for (const auto& c : cases) {
        Reply r = zupd.post("/pay.asp", c.body + "&action=submit", true);
        EXPECT_EQ(r.rc(), "250") << c.what;
        EXPECT_FALSE(r.resultText().empty()) << c.what;
    }
    EXPECT_EQ(zupd.post("/pay.asp", p.card(paysCard, "Z10") + "&action=submit", false).status, 404)
        << "card data only over TLS";
}

} // namespace
