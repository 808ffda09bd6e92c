#pragma once

#include "ServiceFixture.h"
#include "account/PackagesPanel.h"
#include "account/PaymentPanel.h"
#include "shell/BusyButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// Logged in as Ann, with the packages and payment panels at hand as a person uses them.
class PurchaseFixture : public LoggedInFixture {
protected:
    PackagesPanel& packages() {
        return *static_cast<PackagesPanel*>(main().findPanel(PackagesPanel::templateId));
    }
    PaymentPanel& payment() {
        return *static_cast<PaymentPanel*>(main().findPanel(PaymentPanel::templateId));
    }
    QRadioButton* option(int order) {
        return qobject_cast<QRadioButton*>(
            packages().control(PackagesPanel::firstOptionId + order - 1));
    }
    BusyButton* purchaseButton() {
        return qobject_cast<BusyButton*>(packages().control(PackagesPanel::purchaseId));
    }
    BusyButton* payButton() {
        return qobject_cast<BusyButton*>(payment().control(PaymentPanel::payId));
    }
    QLineEdit* cardEdit(int id) { return qobject_cast<QLineEdit*>(payment().control(id)); }
    std::string label(Panel& panel, int id) {
        return qobject_cast<QLabel*>(panel.control(id))->text().toStdString();
    }

    // Shows the packages panel and waits for its options.
    bool openPackages() {
        showPanel(PackagesPanel::templateId);
        return shownPanel() == PackagesPanel::templateId && settled(packages().worker());
    }
    // Chooses the option and presses "purchase"; waits for the payment panel.
    bool buy(int order) {
        option(order)->click();
        pump();
        purchaseButton()->click();
        pump();
        return waitFor([this] { return shownPanel() == PaymentPanel::templateId; },
                       "the payment panel after the purchase");
    }
    // Types the card details as a person does, replacing what was there.
    void typeCard(const std::string& name, const std::string& number, const std::string& expiry,
                  const std::string& cvv) {
        for (auto [id, text] :
             {std::pair{PaymentPanel::nameId, name}, std::pair{PaymentPanel::numberId, number},
              std::pair{PaymentPanel::expiryId, expiry}, std::pair{PaymentPanel::cvvId, cvv}}) {
            QLineEdit* edit = cardEdit(id);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromStdString(text));
        }
    }
    void pressPay() {
        payButton()->click();
        pump();
    }
    // The pointer released on the "<" tab.
    void clickBackTab(BackTabPanel& panel) {
        click(&panel, panel.backTab().center());
        pump();
    }
    // The main window's poll and subscription countdown stop, so that nothing changes the
    // account fields a test sets.
    void holdAccountFields() {
        main().killTimer(TIMER_POLL);
        main().killTimer(TIMER_SUBSCRIPTION);
    }
};
