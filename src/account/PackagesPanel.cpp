/*
 * Lists the packages on offer and takes a purchase to the point where the card can be charged.
 * Three requests use the one worker: the list when the panel opens, the buy when the button is
 * pressed, and the validation of the transaction key, started by the answer to the buy.
 * requestDone() tells them apart by kind. options_ mirrors the radio buttons and is brought up to
 * date with store() before a choice is acted on. The key and the secure site go into the owner's
 * account tree, where the payment panel reads them.
 */
#include "account/PackagesPanel.h"

#include "account/AccountOwner.h"
#include "account/AccountPanels.h"
#include "account/AnswerCheck.h"
#include "account/PaymentPanel.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "shell/BusyButton.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <QLabel>
#include <QRadioButton>

#include <cstdlib>

namespace {

constexpr FailureTexts kFailures{
    "could not connect to zup service...\r\nplease try again\r\n",
    "error reading account\r\ncould not connect to zup service...\r\nplease try again\r\n",
    "error reading account\r\n",
};

// The transaction key of the purchase under way, in the account tree.
void setTransactionKey(XmlNode& account, std::string_view key) {
    // An existing node is rewritten, so a new purchase replaces the key of the last one, and an
    // empty key blanks it.
    if (XmlNode* node = account.find("tkey"))
        node->setText(key);
    else
        account.addChild("tkey", key);
}

String textOf(const XmlNode* node, const char* name) {
    const XmlNode* found = node ? node->find(name) : nullptr;
    return found ? found->text() : String();
}

} // namespace

PackagesPanel::PackagesPanel(AccountOwner& main, QWidget* parent)
    : WorkerPanel(main, templateId, parent), packages_(std::make_unique<XmlNode>()) {
    controlMap().text(balanceId, &balance_, balanceCapacity);
    // Option n (0 to 3) belongs to control 1022 + n and to the package whose order is n + 1.
    for (int n = 0; n < 4; ++n)
        controlMap().check(firstOptionId + n, &options_[n]);
}

BusyButton* PackagesPanel::purchaseButton() const {
    return qobject_cast<BusyButton*>(control(purchaseId));
}

// Only the largest unit that is not zero is shown, rounded down. With 5 credits, 90000 seconds are
// 1500 minutes, 25 hours and 1 day, which gives "1d:5 zups"; 7200 seconds give "2hrs: 5 zups".
// From 604800 seconds, which is 7 days, the countdown is left out. Text that is not a number
// counts as 0 seconds.
String PackagesPanel::balanceText(std::string_view credits, std::string_view subExpiry) {
    const String text =
        credits == "1" ? String("1 zup") : formatted("%s zups", String(credits).text());
    const long seconds = std::atol(String(subExpiry).text());
    if (seconds > 0) {
        const unsigned long s = static_cast<unsigned long>(seconds);
        const unsigned long m = s / 60, h = m / 60, d = h / 24;
        if (d >= 7)
            return text;
        if (d > 0)
            return formatted("%lud:%s", d, text.text());
        if (h > 0)
            return formatted("%luhrs: %s", h, text.text());
        if (m > 0)
            return formatted("%lumin: %s", m, text.text());
        return formatted("%lusec: %s", s, text.text());
    }
    // Reached only with no subscription time left; credits of -1 then read as "unlimited".
    return credits == "-1" ? String("unlimited") : text;
}

void PackagesPanel::reset() {
    balance_ = String();
    for (int& option : options_)
        option = 0;
}

void PackagesPanel::showPanel(bool show) {
    if (!show) {
        killTimer(balanceTimer);
        WorkerPanel::showPanel(false);
        return;
    }
    // Only the change from hidden to shown drops the old list and the choice; showing the panel
    // again while it is up keeps both. If an answer is still due, no second request is started.
    if (!isShown()) {
        if (!answerPending()) {
            setTransactionKey(main_.accountTree(), "");
            const SessionRecord& session = main_.session();
            startRequest(pages::packages(session.serverBase, session.serverDirectory),
                         kPackagesKind,
                         formatted("cn=%s&skey=%s", formEncode(session.profile.cn.str()).text(),
                                   formEncode(session.skey).text()),
                         0);
        }
        packages_ = std::make_unique<XmlNode>();
        reset();
    }
    WorkerPanel::showPanel(true);
    refreshDisplay();
    // The first tick comes after 10 ms, so the balance appears almost at once; onTimer() then goes
    // on at 1000 ms.
    setTimer(balanceTimer, 10);
}

void PackagesPanel::startRequest(const String& url, int kind, const String& body, int secure) {
    startWorker(url, kind, 0, body, secure, 1);
}

void PackagesPanel::onTimer(unsigned id) {
    if (id != balanceTimer) {
        WorkerPanel::onTimer(id);
        return;
    }
    setTimer(balanceTimer, 1000);
    updateBalance();
}

void PackagesPanel::updateBalance() {
    const ProfileRecord& profile = main_.session().profile;
    const String text = balanceText(profile.credits.view(), profile.subExpiry.view());
    // The tick comes every second, but in minutes, hours or days the text changes far less often;
    // an equal text spares the redraw.
    if (text == balance_)
        return;
    balance_ = text;
    if (QWidget* edit = control(balanceId))
        setControlText(edit, QString::fromUtf8(text.text()));
    refreshDisplay();
}

const XmlNode* PackagesPanel::packageOfOrder(int order) const {
    // The search goes by the text of an order node and climbs to the Package around it, so the
    // sequence in the answer does not matter. The result is null while the list is empty or lacks
    // that order.
    const XmlNode* found = packages_->find("order", formatted("%d", order).view());
    return found ? found->findAncestor("Package") : nullptr;
}

int PackagesPanel::chosenOrder() const {
    for (int n = 0; n < 4; ++n) {
        if (options_[n] != 0)
            return n + 1;
    }
    return 0;
}

// A radio button shows only if the list holds its order: orders 1 and 3 show the first and third.
// The purchase button is busy while no package is known, asks for a choice while none is made, and
// is ready after that. With a choice made and an answer still due it is left alone, which keeps
// the "processing" that purchase() has set.
void PackagesPanel::refreshDisplay() {
    bool any = false;
    for (int n = 1; n <= 4; ++n) {
        QWidget* radio = control(firstOptionId + n - 1);
        if (!radio)
            continue;
        const XmlNode* package = packageOfOrder(n);
        if (package) {
            setControlText(radio,
                           QString::fromUtf8(
                               formatted("%s%s - %s", textOf(package, "amtCurrency").text(),
                                         textOf(package, "amt").text(), package->textRef().text())
                                   .text()));
            any = true;
        }
        radio->setVisible(package != nullptr);
    }
    if (BusyButton* button = purchaseButton()) {
        if (!any) {
            button->setCaption("loading options");
            button->setBusy();
        } else if (chosenOrder() == 0) {
            button->clearBusy();
            button->setCaption("please select option");
        } else if (!answerPending()) {
            button->clearBusy();
            button->setCaption("purchase");
        }
    }
    if (auto* message = qobject_cast<QLabel*>(control(messageId)))
        message->setText(QString::fromUtf8(textOf(packages_.get(), "Message").text()));
}

void PackagesPanel::purchase() {
    controlMap().store(this);
    refreshDisplay();
    const int order = chosenOrder();
    const XmlNode* package = order != 0 ? packageOfOrder(order) : nullptr;
    // A second press while an answer is due stops here, so one choice does not start two purchases
    // at once.
    if (!package || answerPending())
        return;
    const String code = textOf(package, "code");
    const SessionRecord& session = main_.session();
    startRequest(pages::buy(session.serverBase, session.serverDirectory), kBuyKind,
                 formatted("cn=%s&skey=%s&package=%s", formEncode(session.profile.cn.str()).text(),
                           formEncode(session.skey).text(), formEncode(code).text()),
                 0);
    if (BusyButton* button = purchaseButton()) {
        button->setCaption("processing");
        button->setBusy();
    }
    // The payment panel gets its caption and code now, while the package is at hand, but is shown
    // only after the key is validated. A currency of $ and an amount of 10 give "pay $10".
    if (auto* payment =
            qobject_cast<PaymentPanel*>(main_.frame().findPanel(PaymentPanel::templateId)))
        payment->preparePayment(formatted("pay %s%s", textOf(package, "amtCurrency").text(),
                                          textOf(package, "amt").text()),
                                code);
}

void PackagesPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if (id == 1) {
        // Enter presses the purchase button when it has the focus.
        if (focusIsOn({purchaseId}))
            purchase();
        else
            WorkerPanel::onCommand(wParam);
        return;
    }
    if (notificationOf(wParam) != NOTIFY_CLICKED) {
        WorkerPanel::onCommand(wParam);
        return;
    }
    if (id == purchaseId) {
        purchase();
    } else if (id >= firstOptionId && id < firstOptionId + 4) {
        controlMap().store(this);
        refreshDisplay();
    } else {
        WorkerPanel::onCommand(wParam);
    }
}

void PackagesPanel::back() {
    main_.frame().post(MSG_SHOW_PANEL, 115, 0);
}

void PackagesPanel::requestDone(int kind) {
    const std::unique_ptr<XmlNode> root =
        checkedAnswer(worker_, kFailures, [this](const char* text) {
            main_.showError(text, String(), 0);
            refreshDisplay();
        });
    if (!root)
        return;
    main_.processAnswer(*root, true);
    if (QWidget* button = control(purchaseId))
        button->setEnabled(true);
    if (kind == kPackagesKind) {
        // root is freed when this method returns, so the list is copied, into a new node that
        // holds nothing of the last list.
        packages_ = std::make_unique<XmlNode>();
        packages_->copyFrom(*root);
    } else if (kind == kBuyKind) {
        bought(*root);
    } else if (kind == kValidateKind) {
        const XmlNode* rc = root->find("rc");
        if (rc && rc->textRef() == "0") {
            refreshDisplay();
            // A failed payment repeats the purchase while its error is on show; the payment panel
            // must not cover that text before it is read.
            if (main_.frame().currentPanelId() != kErrorPanelId)
                main_.frame().post(MSG_SHOW_PANEL, PaymentPanel::templateId, 0);
        }
    }
    refreshDisplay();
}

void PackagesPanel::bought(const XmlNode& root) {
    const XmlNode* site = root.find("SecureSite");
    if (!site)
        return;
    // The site and key are stored before the validation starts, because its address and body are
    // read back from the account tree.
    XmlNode& account = main_.accountTree();
    account.addChild("SecureSite").copyFrom(*site);
    setTransactionKey(account, textOf(&root, "tkey").view());
    const XmlNode* url = account.find("SecureSite");
    startRequest(pages::validate(textOf(url, "URL")), kValidateKind,
                 "tkey=" + textOf(&account, "tkey"), 1);
}
