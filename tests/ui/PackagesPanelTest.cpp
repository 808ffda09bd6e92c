#include "PurchaseFixture.h"

#include "core/XmlNode.h"
#include "messaging/ComposePanel.h"

#include <chrono>

namespace {

class PackagesPanelTest : public PurchaseFixture {};

TEST_F(PackagesPanelTest, TheBalanceShowsTheCreditsAndTheSubscriptionLeft) {
    showPanel(PackagesPanel::templateId);
    ASSERT_TRUE(settled(packages().worker()));
    holdAccountFields();
    struct Case {
        const char* credits;
        const char* subExpiry;
        const char* shown;
    };
    // The largest whole unit of the time left is shown and the rest dropped: 90061 / 86400 gives
    // 1d, and 604799, one second short of seven days, gives 6d. At 691200 the prefix is gone.
    const Case cases[] = {
        {"12", "90061", "1d:12 zups"},   // 25 hours and 61 seconds
        {"12", "3600", "1hrs: 12 zups"}, //
        {"12", "61", "1min: 12 zups"},   //
        {"12", "59", "59sec: 12 zups"},  //
        {"1", "0", "1 zup"},             //
        {"-1", "0", "unlimited"},        //
        {"-1", "60", "1min: -1 zups"},   // unlimited only without a subscription
        {"0", "", "0 zups"},             //
        {"12", "604799", "6d:12 zups"},  //
        {"12", "691200", "12 zups"},     // 8 days: the credits alone
    };
    auto* balance = qobject_cast<QLineEdit*>(packages().control(PackagesPanel::balanceId));
    for (const Case& c : cases) {
        main().session().profile.credits.set(c.credits);
        main().session().profile.subExpiry.set(c.subExpiry);
        // The text is made anew on the tick, so both fields are set before the timer is fired by
        // hand.
        ASSERT_TRUE(packages().fireTimer(PackagesPanel::balanceTimer));
        EXPECT_EQ(balance->text().toStdString(), c.shown) << c.credits << " " << c.subExpiry;
        EXPECT_EQ(packages().timerPeriod(PackagesPanel::balanceTimer), 1000);
    }
    showPanel(115);
    // Leaving the panel stops the balance timer.
    EXPECT_FALSE(packages().timerArmed(PackagesPanel::balanceTimer));
}

TEST_F(PackagesPanelTest, OnlyTheOfferedOrdersShowAndNothingIsBoughtWithoutAChoice) {
    // Z25 is option 2 and M30 option 4. The options left keep their places: option 3 does not move
    // up into the gap.
    zupd->admin({"withdraw-package", "Z25"});
    zupd->admin({"withdraw-package", "M30"});
    ASSERT_TRUE(openPackages());
    EXPECT_EQ(requests("packages.asp").size(), 1u);
    EXPECT_TRUE(option(1)->isVisible());
    EXPECT_EQ(option(1)->text().toStdString(), "$5.00 - 10 zups");
    EXPECT_FALSE(option(2)->isVisible());
    EXPECT_TRUE(option(3)->isVisible());
    EXPECT_EQ(option(3)->text().toStdString(), "$50.00 - 150 zups");
    EXPECT_FALSE(option(4)->isVisible());
    EXPECT_EQ(label(packages(), PackagesPanel::messageId), "zups never expire");
    EXPECT_EQ(purchaseButton()->caption().toStdString(), "please select option");

    purchaseButton()->click();
    pump();
    // Without pumping and settling first, an empty request log would prove nothing, as a purchase
    // could still be on its way.
    EXPECT_TRUE(settled(packages().worker()));
    EXPECT_TRUE(requests("buy.asp").empty());
    EXPECT_EQ(shownPanel(), PackagesPanel::templateId);

    option(3)->click();
    pump();
    EXPECT_EQ(purchaseButton()->caption().toStdString(), "purchase");
}

TEST_F(PackagesPanelTest, EachShowingLoadsTheOptionsAgainAndForgetsTheChoiceAndTheKey) {
    ASSERT_TRUE(openPackages());
    ASSERT_TRUE(buy(2));
    const XmlNode* key = main().accountTree().find("tkey");
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->textRef().isEmpty());
    EXPECT_EQ(payButton()->caption().toStdString(), "pay $10.00");
    const std::vector<std::string> bought = requests("buy.asp");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_NE(bought.back().find("package=Z25"), std::string::npos) << bought.back();
    ASSERT_EQ(requests("validate.asp").size(), 1u);

    // The payment panel's "<" tab leads back here, which starts over.
    clickBackTab(payment());
    EXPECT_EQ(shownPanel(), PackagesPanel::templateId);
    // The key is emptied on the way back, before the new load has settled.
    EXPECT_TRUE(main().accountTree().find("tkey")->textRef().isEmpty());
    ASSERT_TRUE(settled(packages().worker()));
    // One request came from opening the panel and the second from coming back to it.
    EXPECT_EQ(requests("packages.asp").size(), 2u);
    EXPECT_FALSE(option(2)->isChecked());
    EXPECT_EQ(purchaseButton()->caption().toStdString(), "please select option");

    clickBackTab(packages());
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(PackagesPanelTest, AnAccountThatCannotPayNeverSeesThePackages) {
    main().session().profile.credits.set("0");
    // A send with no credits left offers the packages instead.
    main().setComposeText("27821110002 hello");
    showPanel(115);
    auto* sms = qobject_cast<BusyButton*>(main().findPanel(115)->control(ComposePanel::buttonId));
    ASSERT_TRUE(sms);
    sms->click();
    pump();
    EXPECT_EQ(shownPanel(), PackagesPanel::templateId);
    EXPECT_TRUE(requests("dsms.asp").empty());
    // The packages it loads have come before the service stops the account paying.
    ASSERT_TRUE(settled(packages().worker()));

    showPanel(115);
    zupd->admin({"set-canpay", demo::ann, "0"});
    main().postCommand(CMD_POLL_NOW);
    ASSERT_TRUE(waitFor([this] { return main().session().profile.canPay == "0"; },
                        "the poll to bring canPay 0"));
    showPanel(PackagesPanel::templateId);
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(PackagesPanelTest, AFailedLoadIsShownAfterTheRetries) {
    zupd->admin({"fault", "packages.asp", "no-response", "--count", "4"});
    showPanel(PackagesPanel::templateId);
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 136; }, "the error panel"));
    EXPECT_EQ(shownError(), "error reading account\r\ncould not connect to zup service...\r\n"
                            "please try again\r\n");
    EXPECT_EQ(requests("packages.asp").size(), 4u);
    // Each answer set the timeout afresh (10 s for a quick one), so giving up undoes no
    // doubling: the next request gets the whole timeout, not an eighth of it.
    ASSERT_TRUE(settled(packages().worker()));
    EXPECT_GE(packages().worker().timeout(), std::chrono::seconds(10));
}

} // namespace
