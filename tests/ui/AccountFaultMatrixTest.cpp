#include "BrandingFixture.h"
#include "FaultMatrix.h"
#include "PersonInput.h"
#include "PurchaseFixture.h"
#include "RegistrationFixture.h"
#include "UpgradeFixture.h"

#include "account/SetupTabs.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"

#include <QComboBox>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

// The packages panel's requests: the options, the purchase and the payment site's validation.
const std::string kNoAccount =
    "error reading account\r\ncould not connect to zup service...\r\nplease try again\r\n";
const std::string kNoConnection = "could not connect to zup service...\r\nplease try again\r\n";
const PageFailureTexts kPackagesPanelTexts = {kNoAccount, kNoAccount, kNoAccount,
                                              "error reading account\r\n"};
// The card details sent to the payment site.
const std::string kNotSubmitted =
    "error submitting payment\r\ncould not connect to zup service...\r\n please try again\r\n";
const PageFailureTexts kPaymentTexts = {kNotSubmitted, kNotSubmitted, kNotSubmitted,
                                        "error submitting payment\r\n"};
// A program download that fails says so, whatever came.
const std::string kNoUpgrade = "error downloading upgrade\r\n";
const PageFailureTexts kProgramDownloadTexts = {kNoUpgrade, kNoUpgrade, kNoUpgrade, kNoUpgrade};
// The registration: the same for every answer it cannot use.
const PageFailureTexts kRegistrationTexts = {"comms error\r\n", "comms error\r\n",
                                             "comms error\r\n", "comms error\r\n"};
// The PIN's authorisation: the same for every answer it cannot use.
const PageFailureTexts kPinTexts = kRegistrationTexts;
// The payment's status polls, the branding picture and the module: nothing is shown.
const PageFailureTexts kNothingShown = {"", "", "", "", false};

// One page as a person calls it.
struct PageDrive {
    std::string page;                       // its name at zupd
    std::function<RequestWorker&()> worker; // the worker that carries it
    PageFailureTexts texts;                 // what the person sees once the program gives up
    std::string transfer; // the page's own text for a failed transfer; empty for the reason's
    std::size_t attempts; // the requests the program makes for the page
    // A download takes whatever bytes come at once; only one that brings none is fetched again.
    bool download;
    std::function<void()> prepare; // brings the person to where the page is called
    std::function<void()> call;    // what the person does, until the program is through with it
    std::function<void()> kept;    // what the user had is still there
    std::function<void()> works;   // called again without the fault, it does its job
    // A worker that carries another request before the page's gives that one time to answer.
    std::chrono::milliseconds firstTimeout = shortTimeout;
    // The page takes whatever parses, an HTML page too: only what does not parse is tried again.
    bool anyXmlTaken = false;
};

std::size_t attemptsUnder(const PageDrive& drive, const ServiceFault& fault) {
    const bool bytesCame = fault.seen == FaultSeen::htmlPage ||
                           fault.seen == FaultSeen::withoutResponse ||
                           fault.seen == FaultSeen::unparsable;
    const bool parses =
        fault.seen == FaultSeen::htmlPage || fault.seen == FaultSeen::withoutResponse;
    return (drive.download && bytesCame) || (drive.anyXmlTaken && parses) ? 1 : drive.attempts;
}

// The cells of one page's row of the fault table, on a fixture that drives the page.
template <class Base> class PageFaultCells : public Base {
protected:
    // Each fault in turn, for as many requests as the program makes: what the person sees, what
    // stays, and that the page works again once the fault is over.
    void underEveryFault(const PageDrive& drive) {
        for (const ServiceFault& fault : serviceFaults) {
            SCOPED_TRACE(drive.page + " under the fault " + fault.name);
            cellFault = &fault;
            drive.prepare();
            ASSERT_FALSE(this->HasFatalFailure());
            const std::size_t before = this->requests(drive.page).size();
            const std::size_t attempts = attemptsUnder(drive, fault);
            const std::chrono::milliseconds timeout = drive.worker().timeout();
            injectFault(*this->zupd, drive.page, fault, drive.worker(), attempts,
                        drive.firstTimeout);
            // The short timeout also for a page that is not the worker's first request (an
            // answer before it would raise the timeout again).
            drive.worker().holdTimeout(fault.seen == FaultSeen::timeout);
            drive.call();
            ASSERT_FALSE(this->HasFatalFailure());
            pump();
            expectReceived(this->requests(drive.page).size() - before, fault, attempts);
            expectShownText(fault, drive.texts, this->shownPanel() == ErrorPanel::templateId,
                            this->shownError(), drive.transfer);
            this->zupd->admin({"clear-faults"});
            drive.worker().holdTimeout(false);
            drive.worker().setTimeout(timeout);
            if (this->shownPanel() == ErrorPanel::templateId)
                press(this->main().errorPanel()->control(ErrorPanel::okId));
            drive.kept();
            drive.works();
            ASSERT_FALSE(this->HasFatalFailure());
        }
    }

    // The fault of the cell under way, for a page whose next request depends on it.
    const ServiceFault* cellFault = nullptr;
};

const std::string kCardHolder = "Zelda Cardholder";
const std::string kCardNumber = "4111111111111111";
const std::string kCardExpiry = "1230";
const std::string kCardCvv = "737";

// Ann, logged in, calls the account's pages while zupd serves faults in their place.
class AccountFaultMatrixTest : public PageFaultCells<PurchaseFixture> {
protected:
    // Payments are settled by the first status poll, and no timer poll comes in the middle of a
    // cell (its answer would bring the profile of a save the service took, though its answer
    // came too late).
    AccountFaultMatrixTest() { serveOptions = {"--pay-delay", "0", "--poll-period", "3600"}; }
    void dismissError() {
        if (shownPanel() == ErrorPanel::templateId)
            press(main().errorPanel()->control(ErrorPanel::okId));
    }
    std::string balance() { return textOf(packages().control(PackagesPanel::balanceId)); }
    // The packages panel shows the service's options.
    void expectOptions() {
        ASSERT_TRUE(settled(packages().worker()));
        EXPECT_EQ(shownPanel(), PackagesPanel::templateId);
        EXPECT_TRUE(option(1)->isVisible());
        EXPECT_EQ(option(1)->text().toStdString(), "$5.00 - 10 zups");
    }
    // From the compose panel to the packages panel, its options loaded.
    void openPackagesAfresh() {
        showPanel(115);
        ASSERT_TRUE(openPackages());
    }
    void pressPurchase(int order) {
        option(order)->click();
        pump();
        purchaseButton()->click();
        pump();
    }
    // The payment panel, with the card typed in.
    void openPaymentWithCard() {
        openPackagesAfresh();
        ASSERT_TRUE(buy(1));
        typeCard(kCardHolder, kCardNumber, kCardExpiry, kCardCvv);
    }
    // The card details as typed, and the pay button ready for them.
    void expectCardKept() {
        EXPECT_EQ(shownPanel(), PaymentPanel::templateId);
        EXPECT_TRUE(payment().inputsEnabled());
        EXPECT_EQ(payButton()->caption().toStdString(), "pay $5.00");
        EXPECT_EQ(cardEdit(PaymentPanel::nameId)->text().toStdString(), kCardHolder);
        EXPECT_EQ(cardEdit(PaymentPanel::numberId)->text().toStdString(), kCardNumber);
        EXPECT_EQ(cardEdit(PaymentPanel::expiryId)->text().toStdString(), kCardExpiry);
        EXPECT_EQ(cardEdit(PaymentPanel::cvvId)->text().toStdString(), kCardCvv);
    }
    // Until the payment is through: the compose panel after the thank-you note.
    void expectPaid() {
        ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the paid payment"));
        ASSERT_TRUE(settled(payment().worker()));
        EXPECT_TRUE(payment().form().wiped());
    }
    // Until the worker's thread has posted its answer, which is not handled yet: the program's
    // next request waits for the test.
    static bool answerPosted(const RequestWorker& worker) {
        const auto deadline = std::chrono::steady_clock::now() + waitLimit;
        while (worker.busy()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the answer was not posted within " << waitLimit.count() << " ms";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void waitForPayment() {
        ASSERT_TRUE(waitFor(
            [this] {
                return shownPanel() == ErrorPanel::templateId ||
                       (!payment().worker().busy() && payment().inputsEnabled());
            },
            "the payment's end"));
        ASSERT_TRUE(settled(payment().worker()));
    }
};

TEST_F(AccountFaultMatrixTest, TheProfileSaveUnderEveryFault) {
    Panel& tab = *main().findPanel(SetupZupTab::templateId);
    auto* save = qobject_cast<BusyButton*>(tab.control(SetupTab::saveId));
    RequestWorker& worker = main().worker(MainWindow::ProfileSaveWorker);
    std::string saved;
    std::string typed;
    underEveryFault(
        {"profile.asp", [&]() -> RequestWorker& { return worker; }, mainWindowFailureTexts, "", 4,
         false,
         [&] {
             showPanel(SetupZupTab::templateId);
             saved = std::string(main().session().profile.mail.view());
             typed = "ann." + std::to_string(requests("profile.asp").size()) + "@zup.test";
             typeInto(tab.control(SetupZupTab::mailId), typed);
             chooseItem(tab.control(SetupZupTab::followId), "5min");
         },
         [&] {
             press(save);
             ASSERT_TRUE(settled(worker));
         },
         // Back from the error, the tab shows what was typed, ready to be sent again.
         [&] {
             EXPECT_EQ(shownPanel(), SetupZupTab::templateId);
             EXPECT_EQ(textOf(tab.control(SetupZupTab::mailId)), typed);
             EXPECT_EQ(textOf(tab.control(SetupZupTab::followId)), "5min");
             EXPECT_EQ(save->caption().toStdString(), "save");
             EXPECT_TRUE(save->isEnabled());
             EXPECT_EQ(std::string(main().session().profile.mail.view()), saved);
         },
         [&] {
             press(save);
             ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
             ASSERT_TRUE(settled(worker));
             EXPECT_EQ(std::string(main().session().profile.mail.view()), typed);
             EXPECT_EQ(main().followThresholdSeconds(), 300);
         }});
}

// The "personal" tab's save, sent over TLS, carries a new password.
TEST_F(AccountFaultMatrixTest, ThePersonalSaveUnderEveryFault) {
    Panel& tab = *main().findPanel(SetupPersonalTab::templateId);
    auto* save = qobject_cast<BusyButton*>(tab.control(SetupTab::saveId));
    RequestWorker& worker = main().worker(MainWindow::ProfileSaveWorker);
    std::string password = demo::annPassword;
    std::string name;
    std::string typed;
    underEveryFault(
        {"profile.asp", [&]() -> RequestWorker& { return worker; }, mainWindowFailureTexts, "", 4,
         false,
         [&] {
             showPanel(SetupPersonalTab::templateId);
             name = std::string(main().session().profile.givenName.view());
             typed = "fresh-pass-" + std::to_string(requests("profile.asp").size());
             typeInto(tab.control(SetupPersonalTab::nameId), "Ann " + typed);
             typeInto(tab.control(SetupPersonalTab::newPasswordId), typed);
             typeInto(tab.control(SetupPersonalTab::verifyPasswordId), typed);
         },
         [&] {
             press(save);
             ASSERT_TRUE(settled(worker));
         },
         [&] {
             EXPECT_EQ(shownPanel(), SetupPersonalTab::templateId);
             EXPECT_EQ(textOf(tab.control(SetupPersonalTab::nameId)), "Ann " + typed);
             EXPECT_EQ(textOf(tab.control(SetupPersonalTab::newPasswordId)), typed);
             EXPECT_EQ(textOf(tab.control(SetupPersonalTab::verifyPasswordId)), typed);
             EXPECT_EQ(std::string(main().session().profile.givenName.view()), name);
             EXPECT_EQ(std::string(main().session().profile.password.view()), password);
         },
         [&] {
             press(save);
             ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
             ASSERT_TRUE(settled(worker));
             EXPECT_EQ(std::string(main().session().profile.givenName.view()), "Ann " + typed);
             // Taken over once the service accepted it (a delayed request of an earlier case
             // may still change the service's copy).
             EXPECT_EQ(std::string(main().session().profile.password.view()), typed);
             password = typed;
         }});
}

TEST_F(AccountFaultMatrixTest, ThePackagesUnderEveryFault) {
    openPackagesAfresh();
    holdAccountFields();
    const std::string credits = std::string(main().session().profile.credits.view());
    const std::string shown = balance();
    underEveryFault({"packages.asp", [&]() -> RequestWorker& { return packages().worker(); },
                     kPackagesPanelTexts, kNoConnection, 4, false, [&] { showPanel(115); },
                     [&] {
                         showPanel(PackagesPanel::templateId);
                         ASSERT_TRUE(settled(packages().worker()));
                     },
                     [&] {
                         EXPECT_EQ(std::string(main().session().profile.credits.view()), credits);
                         EXPECT_TRUE(waitFor([&] { return balance() == shown; }, "the balance"));
                     },
                     // Back from the error, the panel asks again.
                     [&] { expectOptions(); }});
}

TEST_F(AccountFaultMatrixTest, ThePurchaseUnderEveryFault) {
    holdAccountFields();
    const std::string credits = std::string(main().session().profile.credits.view());
    underEveryFault({"buy.asp", [&]() -> RequestWorker& { return packages().worker(); },
                     kPackagesPanelTexts, kNoConnection, 4, false, [&] { openPackagesAfresh(); },
                     [&] {
                         pressPurchase(2);
                         ASSERT_TRUE(settled(packages().worker()));
                     },
                     [&] {
                         expectOptions();
                         EXPECT_EQ(std::string(main().session().profile.credits.view()), credits);
                         EXPECT_TRUE(main().accountTree().find("tkey")->textRef().isEmpty());
                     },
                     [&] {
                         ASSERT_TRUE(buy(2));
                         EXPECT_EQ(payButton()->caption().toStdString(), "pay $10.00");
                     }});
}

TEST_F(AccountFaultMatrixTest, ThePaymentSitesValidationUnderEveryFault) {
    holdAccountFields();
    underEveryFault({"validate.asp", [&]() -> RequestWorker& { return packages().worker(); },
                     kPackagesPanelTexts, kNoConnection, 4, false, [&] { openPackagesAfresh(); },
                     [&] {
                         pressPurchase(1);
                         ASSERT_TRUE(settled(packages().worker()));
                     },
                     [&] {
                         expectOptions();
                         EXPECT_FALSE(main().paymentOpen());
                     },
                     [&] { ASSERT_TRUE(buy(1)); }, shortTimeoutAfterAnswer});
}

TEST_F(AccountFaultMatrixTest, ThePaymentUnderEveryFault) {
    holdAccountFields();
    underEveryFault({"pay.asp", [&]() -> RequestWorker& { return payment().worker(); },
                     kPaymentTexts, kNoConnection, 2, false, [&] { openPaymentWithCard(); },
                     [&] {
                         pressPay();
                         waitForPayment();
                     },
                     [&] { expectCardKept(); },
                     [&] {
                         pressPay();
                         expectPaid();
                     }});
}

// The confirm that follows an accepted submit on the same page: the fault is served once the
// submit's answer is on its way, so that it meets the confirm alone. A confirm cut off after it
// went (delay, reset) is not sent again: the transfer's reason is shown, and the status polls
// tell how the payment ended. In every cell the card is charged once, as zupd's record shows.
TEST_F(AccountFaultMatrixTest, ThePaymentsConfirmUnderEveryFault) {
    holdAccountFields();
    RequestWorker& worker = payment().worker();
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(std::string("the confirm under the fault ") + fault.name);
        const bool cutOff = fault.seen == FaultSeen::timeout || fault.seen == FaultSeen::reset;
        const std::size_t attempts = cutOff ? 1 : 2;
        const std::string charged = zupd->admin({"charges", demo::ann});
        openPaymentWithCard();
        payButton()->click();
        ASSERT_TRUE(answerPosted(worker));
        const std::size_t before = requests("pay.asp").size();
        const std::chrono::milliseconds timeout = worker.timeout();
        // A cut-off confirm's status poll goes on the same worker and must get its answer.
        injectFault(*zupd, "pay.asp", fault, worker, attempts, shortTimeoutAfterAnswer);
        worker.holdTimeout(fault.seen == FaultSeen::timeout);
        if (fault.seen == FaultSeen::timeout) {
            // zupd took the delayed confirm: the status poll finds the payment through.
            expectPaid();
            EXPECT_EQ(main().errorPanel()->text().str(), textsShownFor(fault, kPaymentTexts)[0]);
        } else if (cutOff) {
            // zupd never saw the confirm: the status polls find it waiting, and the person,
            // back from the transfer's reason, pays again.
            ASSERT_TRUE(waitFor([&] { return payment().timerArmed(PaymentPanel::statusTimer); },
                                "the status poll's answer"));
            expectShownText(fault, kPaymentTexts, shownPanel() == ErrorPanel::templateId,
                            shownError());
        } else {
            waitForPayment();
            expectShownText(fault, kPaymentTexts, shownPanel() == ErrorPanel::templateId,
                            shownError(), kNoConnection);
        }
        ASSERT_FALSE(HasFatalFailure());
        expectReceived(requests("pay.asp").size() - before, fault, attempts);
        zupd->admin({"clear-faults"});
        worker.holdTimeout(false);
        worker.setTimeout(timeout);
        if (fault.seen != FaultSeen::timeout) {
            dismissError();
            expectCardKept();
            // Between two status polls, so that the press is taken.
            ASSERT_TRUE(waitFor([&] { return !worker.busy(); }, "the status poll's end"));
            pressPay();
            expectPaid();
        }
        EXPECT_EQ(zupd->admin({"charges", demo::ann}), charged + "Z10\n");
    }
}

TEST_F(AccountFaultMatrixTest, ThePaymentStatusPollUnderEveryFault) {
    holdAccountFields();
    // The status polls fail quietly, and the payment goes on.
    bool errorSeen = false;
    underEveryFault(
        {"secure-poll.asp", [&]() -> RequestWorker& { return payment().worker(); }, kNothingShown,
         "", 2, false,
         [&] {
             openPaymentWithCard();
             errorSeen = false;
         },
         [&] {
             pressPay();
             // The confirm's answer arms the status timer and polls at once; the timer is the
             // test's from here, so that only that poll and its retry are made.
             ASSERT_TRUE(waitFor([&] { return payment().timerArmed(PaymentPanel::statusTimer); },
                                 "the confirm's answer"));
             payment().killTimer(PaymentPanel::statusTimer);
             ASSERT_TRUE(waitFor(
                 [&] {
                     errorSeen = errorSeen || shownPanel() == ErrorPanel::templateId;
                     return !payment().worker().busy();
                 },
                 "the first status poll to end"));
             ASSERT_TRUE(settled(payment().worker()));
         },
         [&] {
             EXPECT_FALSE(errorSeen);
             EXPECT_EQ(shownPanel(), PaymentPanel::templateId);
             EXPECT_FALSE(payment().inputsEnabled()) << "the payment is still under way";
         },
         [&] {
             // The timer goes on as it was: the next poll gets through.
             payment().setTimer(PaymentPanel::statusTimer, 1000);
             expectPaid();
         },
         shortTimeoutAfterAnswer});
}

// Ann's branding, asked for at each login, while zupd serves faults in place of the answer or
// the picture.
class BrandingFaultMatrixTest : public PageFaultCells<BrandingFixture> {
protected:
    void SetUp() override {
        PageFaultCells<BrandingFixture>::SetUp();
        if (HasFatalFailure())
            return;
        brand({"--app-name", "acme"});
        brandPicture(plainGif(10, 10, red), {"--img-paint", "paint"});
        logInAndWaitForBranding();
        ASSERT_EQ(drawn(), red);
    }
    // Logs in again through the login panel, whatever the branding's request shows after it.
    void logInAgain() {
        logOut();
        typeLogin(demo::ann, demo::annPassword);
        pressLogin();
        ASSERT_TRUE(waitFor([this] { return main().sessionState() == 1; }, "the login"));
        ASSERT_TRUE(settled({&loginPanel().worker(), &brandingWorker()}));
        ASSERT_TRUE(waitForIdle());
    }
    RequestWorker& brandingWorker() { return main().worker(MainWindow::BrandingWorker); }
    std::string productName() { return main().statusText().productName().str(); }
    QColor drawn() { return containerPixels().pixelColor(2, 20); }
};

TEST_F(BrandingFaultMatrixTest, TheBrandingUnderEveryFault) {
    std::string name = "acme";
    std::string next;
    underEveryFault({"branding.asp", [&]() -> RequestWorker& { return brandingWorker(); },
                     mainWindowFailureTexts, "", 4, false,
                     [&] {
                         next = "acme " + std::to_string(requests("branding.asp").size());
                         brand({"--app-name", next});
                     },
                     [&] { logInAgain(); },
                     [&] {
                         EXPECT_EQ(productName(), name);
                         EXPECT_EQ(drawn(), red);
                     },
                     [&] {
                         logInAgain();
                         EXPECT_EQ(shownPanel(), 115);
                         EXPECT_EQ(productName(), next);
                         name = next;
                     }});
}

TEST_F(BrandingFaultMatrixTest, TheBrandingPictureUnderEveryFault) {
    QColor before = red;
    QColor next = navy;
    underEveryFault({"brand.gif", [&]() -> RequestWorker& { return brandingWorker(); },
                     kNothingShown, "", 4, true,
                     [&] {
                         next = before == red ? navy : red;
                         brandPicture(plainGif(10, 10, next), {});
                     },
                     [&] { logInAgain(); },
                     // What was drawn stays.
                     [&] {
                         EXPECT_EQ(shownPanel(), 115);
                         EXPECT_EQ(drawn(), before);
                     },
                     [&] {
                         logInAgain();
                         EXPECT_EQ(drawn(), next);
                         before = next;
                     },
                     shortTimeoutAfterAnswer});
}

// A person without an account registers and authorises the account with the PIN while zupd
// serves faults in place of the answers.
class RegistrationFaultMatrixTest : public PageFaultCells<RegistrationFixture> {
protected:
    void logOutIfIn() {
        if (main().sessionState() == 0)
            return;
        showPanel(LoginPanel::templateId);
        ASSERT_TRUE(waitForIdle());
    }
    // A person of their own for each cell: the service takes an address and a number once.
    Entries nextPerson() {
        const std::string n = std::to_string(++people_);
        return {"cell" + n + "@zup.test", "Cell " + n, "08312340" + std::to_string(10 + people_),
                "pass-" + n, "pass-" + n};
    }

private:
    int people_ = 0;
};

TEST_F(RegistrationFaultMatrixTest, TheRegistrationUnderEveryFault) {
    Entries typed;
    underEveryFault({"profile.asp", [&]() -> RequestWorker& { return registration().worker(); },
                     kRegistrationTexts, kNoConnection, 4, false,
                     [&] {
                         logOutIfIn();
                         typed = nextPerson();
                         openRegistration();
                         fillIn(typed);
                     },
                     [&] {
                         press(submitButton());
                         ASSERT_TRUE(settled(registration().worker()));
                     },
                     // Back from the error, the entries are there to submit again.
                     [&] {
                         EXPECT_EQ(shownPanel(), RegistrationPanel::templateId);
                         EXPECT_EQ(main().sessionState(), 0);
                         EXPECT_EQ(textOf(field(RegistrationPanel::mailId)), typed.mail);
                         EXPECT_EQ(textOf(field(RegistrationPanel::nameId)), typed.name);
                         EXPECT_EQ(textOf(field(RegistrationPanel::mobileId)),
                                   typed.mobile.substr(1));
                         EXPECT_EQ(submitButton()->caption().toStdString(), "submit");
                         EXPECT_TRUE(submitButton()->isEnabled());
                     },
                     [&] {
                         if (cellFault->seen == FaultSeen::timeout) {
                             // zupd made the account as the delayed request came: the person
                             // logs in with it.
                             showPanel(LoginPanel::templateId);
                             typeLogin(typed.mail, typed.password);
                             pressLogin();
                         } else {
                             fillIn(typed);
                             press(submitButton());
                         }
                         waitForPinPanel();
                     },
                     shortTimeout, true});
}

TEST_F(RegistrationFaultMatrixTest, ThePinAuthorisationUnderEveryFault) {
    std::string code;
    auto submit = [&] { return qobject_cast<BusyButton*>(pin().control(PinPanel::submitId)); };
    underEveryFault({"profile.asp", [&]() -> RequestWorker& { return pin().worker(); }, kPinTexts,
                     kNoConnection, 2, false,
                     [&] {
                         logOutIfIn();
                         const Entries person = nextPerson();
                         registerAs(person);
                         code = currentPin(person.mail);
                         typeInto(pin().control(PinPanel::codeId), code);
                     },
                     [&] {
                         press(submit());
                         ASSERT_TRUE(settled(pin().worker()));
                     },
                     // Back from the error, the code is there to submit again.
                     [&] {
                         EXPECT_EQ(shownPanel(), PinPanel::templateId);
                         EXPECT_EQ(textOf(pin().control(PinPanel::codeId)), code);
                         EXPECT_EQ(submit()->caption().toStdString(), "submit");
                         EXPECT_TRUE(submit()->isEnabled());
                         EXPECT_FALSE(main().session().skey.isEmpty());
                         EXPECT_FALSE(main().session().profile.canSend());
                     },
                     [&] {
                         press(submit());
                         ASSERT_TRUE(
                             waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
                         ASSERT_TRUE(settled(pin().worker()));
                         EXPECT_TRUE(main().session().profile.canSend());
                     }});
}

TEST_F(RegistrationFaultMatrixTest, ThePinResendUnderEveryFault) {
    ASSERT_NO_FATAL_FAILURE(registerAs(nextPerson()));
    QWidget* resend = pin().control(PinPanel::resendId);
    const std::string number = textOf(resend);
    underEveryFault({"profile.asp", [&]() -> RequestWorker& { return pin().worker(); }, kPinTexts,
                     kNoConnection, 2, false,
                     [&] {
                         // The last cell's notice of the new code.
                         if (shownPanel() == ErrorPanel::templateId)
                             dismissError();
                     },
                     [&] {
                         press(resend);
                         ASSERT_TRUE(settled(pin().worker()));
                     },
                     [&] {
                         EXPECT_EQ(shownPanel(), PinPanel::templateId);
                         EXPECT_EQ(textOf(resend), number);
                         EXPECT_TRUE(resend->isEnabled());
                     },
                     [&] {
                         press(resend);
                         ASSERT_TRUE(settled(pin().worker()));
                         EXPECT_TRUE(contains(shownError(), "a new pin code was sent to " + number))
                             << shownError();
                     }});
}

// Newer signed builds of the program and the idle library announced by zupd, and faults served
// in place of the files.
class DownloadFaultMatrixTest : public PageFaultCells<UpgradeFixture> {
protected:
    void SetUp() override {
        PageFaultCells<UpgradeFixture>::SetUp();
        if (HasFatalFailure())
            return;
        before = installed();
    }
    // The install folder as it was before the download: the same files with the same bytes.
    void expectFolderAsBefore() {
        const auto now = installed();
        EXPECT_TRUE(now == before) << listing(now) << " instead of " << listing(before);
    }
    static std::string listing(const std::map<std::string, std::string>& files) {
        std::string text;
        for (const auto& [name, bytes] : files)
            text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
        return text;
    }

    std::map<std::string, std::string> before;
};

TEST_F(DownloadFaultMatrixTest, TheProgramDownloadUnderEveryFault) {
    announce("announce-client", "2.2.5.2", sign(PELMIX_PATH, "program", "2.2.5.2"), "pelmix-new");
    underEveryFault({"pelmix-new", [&]() -> RequestWorker& { return main().executableWorker(); },
                     kProgramDownloadTexts, kNoUpgrade, 4, true, [&] { showPanel(131); },
                     [&] { ASSERT_TRUE(pollAndSettle()); },
                     [&] {
                         expectFolderAsBefore();
                         EXPECT_FALSE(main().upgradeInProgress());
                         EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded());
                         EXPECT_TRUE(launcher.started.empty());
                     },
                     [&] {
                         ASSERT_TRUE(pollAndSettle());
                         EXPECT_TRUE(fileText(install + "/zup") == fileText(PELMIX_PATH));
                         // The next case starts again from the folder as it was.
                         std::filesystem::remove(install + "/zup");
                         restartApplication();
                     }});
}

TEST_F(DownloadFaultMatrixTest, TheModuleDownloadUnderEveryFault) {
    // Each announcement is newer than the library loaded; the two stand-ins take turns.
    int announced = 0;
    std::string offered;
    underEveryFault({"zupfollow.so", [&]() -> RequestWorker& { return main().moduleWorker(); },
                     kNothingShown, "", 4, true,
                     [&] {
                         const std::string loaded = fileText(install + "/zupfollow.so");
                         offered = idleStandIn(loaded == fileText(idleStandIn("full")) ? "newer"
                                                                                       : "full");
                         const std::string version = "9." + std::to_string(++announced) + ".0.1";
                         announce("announce-module", version,
                                  sign(offered, "idle-library", version), "zupfollow.so");
                         before = installed();
                     },
                     [&] { ASSERT_TRUE(pollAndSettle()); },
                     [&] {
                         expectFolderAsBefore();
                         EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded());
                         EXPECT_FALSE(main().upgradeInProgress());
                         EXPECT_EQ(caption().find("upgrad"), std::string::npos) << caption();
                     },
                     [&] {
                         ASSERT_TRUE(pollAndSettle());
                         EXPECT_TRUE(fileText(install + "/zupfollow.so") == fileText(offered));
                         EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded());
                     }});
}

} // namespace
