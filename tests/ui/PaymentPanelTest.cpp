/*
 * Takes a card payment from the chosen package to the service's verdict. After set-up has opened
 * the packages, buy() leads to the payment panel, typeCard() and pressPay() send a submit and a
 * confirm to pay.asp, and the confirm's answer arms a timer whose ticks poll secure-poll.asp until
 * the payment is paid or declined. The tests fire that timer themselves to save waiting. They also
 * check where the card details end up, in the form, on disk, in the journal and in the trace,
 * which collects on the fixture under a lock.
 */
#include "PurchaseFixture.h"

#include "core/DebugTrace.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "shell/TextWindow.h"
#include "support/FileText.h"
#include "window/WindowApplication.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

// The holder and the good card number are searched for in files, journal and trace after a
// payment, so they must be texts that nothing else there would contain.
const std::string kHolder = "Zelda Cardholder";
const std::string kGoodCard = "4111111111111111";
const std::string kDeclinedCard = "4000000000000002";
const std::string kExpiry = "1230";
const std::string kCvv = "737";

// Every file under the folder, read whole.
std::string allFilesUnder(const std::string& folder) {
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            bytes += fileText(entry.path().string());
    }
    return bytes;
}

std::vector<std::string> openNotes() {
    std::vector<std::string> texts;
    // Dialogs of other types fail the cast and hidden notes are passed over, so an empty result
    // means that no note is on screen.
    for (Window* dialog : WindowApplication::instance()->dialogs()) {
        auto* note = qobject_cast<TextWindow*>(dialog);
        if (note && note->isVisible())
            texts.push_back(note->text().str());
    }
    return texts;
}

// Logged in as Ann, with payments that stay pending for a while, so that the status polls show.
class PaymentPanelTest : public PurchaseFixture {
protected:
    // Set in the constructor because the options have to be in place before the base set-up runs.
    PaymentPanelTest() { serveOptions = {"--pay-delay", "1000"}; }
    void SetUp() override {
        // The variable and the sink come before the base set-up, so that what is traced during it
        // is caught as well.
        setenv("PELMIX_DEBUG", "all", 1);
        DebugTrace::setSink([this](const char* category, const String& text) {
            // Pairs with the lock in traced(), so a line added from another thread cannot meet a
            // copy being made.
            const std::lock_guard lock(traceMutex);
            trace += std::string(category) + ": " + text.str();
        });
        PurchaseFixture::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it is asked for
        // here before the packages are opened.
        if (HasFatalFailure())
            return;
        holdAccountFields();
        ASSERT_TRUE(openPackages());
    }
    void TearDown() override {
        // The base goes first, while the sink can still take what it traces. The sink holds this
        // fixture's address and is removed before the fixture is destroyed.
        PurchaseFixture::TearDown();
        unsetenv("PELMIX_DEBUG");
        DebugTrace::setSink({});
    }
    // Polls the payment's status as timer 1 does, until the condition holds.
    bool pollUntil(const std::function<bool()>& condition, std::string_view what) {
        return waitFor(
            [&] {
                // Tried on each round of the wait, without waiting out the timer's period. A busy
                // worker or a stopped timer is left alone: the first has a request under way, the
                // second has nothing to poll for.
                if (!payment().worker().busy() && payment().timerArmed(PaymentPanel::statusTimer))
                    payment().fireTimer(PaymentPanel::statusTimer);
                return condition();
            },
            what);
    }
    std::string traced() {
        const std::lock_guard lock(traceMutex);
        return trace;
    }

    std::mutex traceMutex;
    std::string trace;
};

TEST_F(PaymentPanelTest, ATestCardPaysAndTheNextPollBringsTheRealBalance) {
    ASSERT_TRUE(buy(1));
    EXPECT_EQ(payButton()->caption().toStdString(), "pay $5.00");
    EXPECT_TRUE(main().paymentOpen());
    typeCard(kHolder, kGoodCard, kExpiry, kCvv);
    // Held back, so that the credits the payment sets can be seen before the real balance.
    zupd->admin({"fault", "poll.asp", "delay", "--ms", "1500"});
    // A lost submit is sent again, and the retry traced.
    zupd->admin({"fault", "pay.asp", "reset"});
    pressPay();
    // The form is locked from the press on, before any answer is in.
    EXPECT_FALSE(payment().inputsEnabled());
    EXPECT_FALSE(cardEdit(PaymentPanel::numberId)->isEnabled());
    EXPECT_EQ(payButton()->caption().toStdString(), "processing");

    // The timer is armed by the confirm's answer, so this also shows that submit and confirm both
    // got through.
    ASSERT_TRUE(waitFor([this] { return payment().timerArmed(PaymentPanel::statusTimer); },
                        "the confirm's answer with its poll interval"));
    EXPECT_EQ(label(payment(), PaymentPanel::messageAreaId),
              "card ending 1111 will be charged $5.00\r10 zups");
    EXPECT_EQ(payment().pollIntervalSeconds(), 1) << "the service's spt";
    // The service's interval is in seconds and the timer's in milliseconds: 1 becomes 1000.
    EXPECT_EQ(payment().timerPeriod(PaymentPanel::statusTimer), 1000);
    ASSERT_TRUE(pollUntil([this] { return shownPanel() == 115; }, "the paid payment"));
    EXPECT_GE(requests("secure-poll.asp").size(), 2u) << "pending polls before the paid one";
    const std::vector<std::string> pays = requests("pay.asp");
    // At least two and not exactly two, as the submit that was reset may be logged besides its
    // retry. The first is still a submit and the last the confirm.
    ASSERT_GE(pays.size(), 2u);
    EXPECT_NE(pays.front().find("action=submit"), std::string::npos) << pays.front();
    EXPECT_NE(pays.back().find("action=confirm"), std::string::npos) << pays.back();

    EXPECT_EQ(openNotes(), std::vector<std::string>{"zup> thank u for payment"});
    // The payment leaves 1 here until the next poll, held back above, brings the real 60. Without
    // the delay this value could be overwritten before it is read.
    EXPECT_EQ(main().session().profile.credits, "1");
    EXPECT_FALSE(payment().timerArmed(PaymentPanel::statusTimer));
    EXPECT_FALSE(main().paymentOpen());
    // The record behind the form and the edits on screen are separate copies, so both are checked.
    EXPECT_TRUE(payment().form().wiped());
    EXPECT_TRUE(cardEdit(PaymentPanel::numberId)->text().isEmpty());
    EXPECT_TRUE(cardEdit(PaymentPanel::cvvId)->text().isEmpty());
    ASSERT_TRUE(waitFor([this] { return main().session().profile.credits == "60"; },
                        "the poll to bring the new balance"));

    // The card details are nowhere but where they were sent.
    const std::string homeFiles = allFilesUnder(home.path());
    const std::string serviceFiles = allFilesUnder(zupd->dataDir());
    const std::string journal = zupd->admin({"requests", "pay.asp"});
    for (const std::string& secret : {kHolder, kGoodCard}) {
        EXPECT_EQ(homeFiles.find(secret), std::string::npos) << secret;
        EXPECT_EQ(serviceFiles.find(secret), std::string::npos) << secret;
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
        EXPECT_EQ(traced().find(secret), std::string::npos) << secret;
    }
    // Three digits could turn up by chance in a time or a port, so the code is searched for
    // together with its field name.
    EXPECT_EQ(journal.find("ccCVV2=" + kCvv), std::string::npos) << journal;
    // Comes from the submit that was reset. Without it, a trace free of card details could simply
    // be an empty one.
    EXPECT_NE(traced().find("Retry = 1"), std::string::npos) << "the trace was on";
}

TEST_F(PaymentPanelTest, ADeclinedCardShowsWhyAndBuysTheSamePackageAgain) {
    ASSERT_TRUE(buy(2));
    // Copied now, because the decline buys again and puts another key in the same node.
    const String firstKey = main().accountTree().find("tkey")->text();
    typeCard(kHolder, kDeclinedCard, kExpiry, kCvv);
    pressPay();
    ASSERT_TRUE(pollUntil([this] { return shownPanel() == 136; }, "the declined payment"));
    EXPECT_EQ(shownError(), "your card was declined by the bank\r\n5/2");
    // The repeated purchase runs on the packages panel's worker while the error is on screen, so
    // its requests are counted after that worker has settled.
    ASSERT_TRUE(settled(packages().worker()));
    const std::vector<std::string> bought = requests("buy.asp");
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_NE(bought.back().find("package=Z25"), std::string::npos) << bought.back();
    // The new key is validated again, as the first one was.
    EXPECT_EQ(requests("validate.asp").size(), 2u);
    EXPECT_NE(main().accountTree().find("tkey")->text(), firstKey);
    EXPECT_EQ(shownPanel(), 136) << "the error stays until it is read";

    // Back from the error: the inputs kept for correcting, with the same package's caption.
    qobject_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
    pump();
    EXPECT_EQ(shownPanel(), PaymentPanel::templateId);
    EXPECT_TRUE(payment().inputsEnabled());
    // A decline keeps the typed card, whereas a paid payment empties the edits.
    EXPECT_EQ(cardEdit(PaymentPanel::numberId)->text().toStdString(), kDeclinedCard);
    EXPECT_EQ(payButton()->caption().toStdString(), "pay $10.00");
}

TEST_F(PaymentPanelTest, EachCardCheckRefusesBeforeAnythingIsSent) {
    ASSERT_TRUE(buy(1));
    struct Case {
        std::string name, number, expiry, cvv;
        const char* error;
    };
    // Each row spoils one field and leaves the others good, so the error can come from that check
    // alone. The number here has 14 digits, the expiry 3 and the code 2.
    const Case cases[] = {
        {"", kGoodCard, kExpiry, kCvv, "please enter your name\r\n"},
        {kHolder, "41111111111111", kExpiry, kCvv, "please enter a valid credit card number\r\n"},
        {kHolder, kGoodCard, "123", kCvv, "please enter a valid expiry date\r\n"},
        {kHolder, kGoodCard, kExpiry, "73", "please enter a valid cvv code\r\n"},
    };
    for (const Case& c : cases) {
        // A refusal leaves the error panel showing, so the payment panel is brought back for the
        // next row.
        showPanel(PaymentPanel::templateId);
        typeCard(c.name, c.number, c.expiry, c.cvv);
        pressPay();
        EXPECT_EQ(shownError(), c.error) << c.number << " " << c.expiry << " " << c.cvv;
    }
    EXPECT_TRUE(requests("pay.asp").empty());

    // The edits take digits only, and no more than the card fields hold.
    showPanel(PaymentPanel::templateId);
    // The dashes, spaces and slash are dropped. Of the number's 18 digits 16 stay, the expiry
    // keeps all five, and the fourth digit of the code is refused.
    typeCard(kHolder, "4111-1111 1111 1111 99", "12/300", "7377");
    EXPECT_EQ(cardEdit(PaymentPanel::numberId)->text().toStdString(), "4111111111111111");
    EXPECT_EQ(cardEdit(PaymentPanel::expiryId)->text().toStdString(), "12300");
    EXPECT_EQ(cardEdit(PaymentPanel::cvvId)->text().toStdString(), "737");

    // Fifteen digits pass.
    typeCard(kHolder, "378282246310005", kExpiry, kCvv);
    pressPay();
    // Two requests, the submit and the confirm, show that the card passed the panel's check and
    // the service went on with it.
    ASSERT_TRUE(waitFor([this] { return requests("pay.asp").size() == 2; },
                        "the submit and the confirm of a 15-digit card"));
}

TEST_F(PaymentPanelTest, TheBackTabCancelsARunningPaymentAndStopsThePolls) {
    ASSERT_TRUE(buy(1));
    EXPECT_TRUE(main().paymentOpen()) << "the away check and an upgrade wait";
    typeCard(kHolder, kGoodCard, kExpiry, kCvv);
    pressPay();
    ASSERT_TRUE(waitFor([this] { return payment().timerArmed(PaymentPanel::statusTimer); },
                        "the status polls to start"));
    clickBackTab(payment());
    EXPECT_EQ(shownPanel(), PackagesPanel::templateId);
    EXPECT_FALSE(payment().timerArmed(PaymentPanel::statusTimer));
    EXPECT_FALSE(main().paymentOpen());
    // Counted after the cancel but before the worker settles, so a poll already started may still
    // add one; a timer left running would add more.
    const size_t polls = requests("secure-poll.asp").size();
    ASSERT_TRUE(settled(payment().worker()));
    EXPECT_LE(requests("secure-poll.asp").size(), polls + 1) << "at most the one under way";
    // A cancelled payment brings no thank-you note, even if a last answer comes in.
    EXPECT_TRUE(openNotes().empty());
}

TEST_F(PaymentPanelTest, AStatusTickWhileAnAnswerWaitsToBeHandledSendsNoPollOverIt) {
    ASSERT_TRUE(buy(1));
    typeCard(kHolder, kGoodCard, kExpiry, kCvv);
    pressPay();
    ASSERT_TRUE(waitFor([this] { return payment().timerArmed(PaymentPanel::statusTimer); },
                        "the first status poll"));
    // No events delivered: the worker turns idle with the poll's answer in, its message queued.
    ASSERT_TRUE(waitUntil([this] { return !payment().worker().busy(); }, "the poll's answer"));
    // This tick finds the worker idle, which alone would allow a poll, so the waiting answer has
    // to be what holds it back.
    payment().fireTimer(PaymentPanel::statusTimer);
    EXPECT_FALSE(payment().worker().busy()) << "a poll started over the answer that was in";
    // The answer was not lost: once events are delivered it is handled, and the polls go on to the
    // paid payment.
    ASSERT_TRUE(pollUntil([this] { return shownPanel() == 115; }, "the paid payment"));
}

TEST_F(PaymentPanelTest, TheSealOpensItsVerificationPageAndHelpExplainsTheCvv) {
    ASSERT_TRUE(buy(1));
    // The seal has to be there before its click area means anything, so the test stops here
    // without one.
    ASSERT_FALSE(payment().seal().isEmpty());
    click(&payment(), payment().sealClickArea().center());
    pump();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened.back(),
              "https://127.0.0.1:" + std::to_string(endpoint.securePort) + "/seal.asp");
    // A click on the panel outside the seal's area must open nothing, so the count stays at one.
    click(&payment(), QPoint(2, 16));
    pump();
    EXPECT_EQ(browser.opened.size(), 1u) << "above and left of the click area";

    qobject_cast<SkinButton*>(payment().control(PaymentPanel::helpId))->click();
    pump();
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_NE(browser.opened.back().find("/help/redir.asp?id=1051&"), std::string::npos)
        << browser.opened.back();
}

TEST_F(PaymentPanelTest, ChoosingAPanelFromTheComposeMenuEmptiesTheForm) {
    ASSERT_TRUE(buy(1));
    typeCard(kHolder, kGoodCard, kExpiry, kCvv);
    showPanel(115);
    // The compose menu's items go through the compose panel.
    main().findPanel(115)->post(MSG_SHOW_PANEL, 129, 0);
    pump();
    EXPECT_EQ(shownPanel(), 129);
    // Leaving this way empties the record and the edits, and the inputs are left enabled for the
    // next purchase.
    EXPECT_TRUE(payment().form().wiped());
    EXPECT_TRUE(cardEdit(PaymentPanel::numberId)->text().isEmpty());
    EXPECT_TRUE(payment().inputsEnabled());
}

} // namespace
