#pragma once

#include "account/PaymentForm.h"
#include "account/WorkerPanel.h"
#include "window/Picture.h"

class AccountOwner;
class BusyButton;
class QLineEdit;
class XmlNode;

// The payment panel: the card holder's name, card number, expiry and CVV, sent only to the
// secure payment site (submit, then confirm), followed by polls of the payment's status until
// it is paid or has failed.
class PaymentPanel : public WorkerPanel {
    Q_OBJECT
public:
    static constexpr int templateId = 175;
    static constexpr int creditCardId = 1037;
    static constexpr int nameId = 1001;
    static constexpr int numberId = 1017;
    static constexpr int expiryId = 1018;
    static constexpr int cvvId = 1005;
    static constexpr int helpId = 1051;
    static constexpr int payId = 1012;
    static constexpr int messageAreaId = 1049;
    static constexpr int sealGif = 144;
    static constexpr unsigned statusTimer = 1;

    // Request kinds of the panel's worker.
    static constexpr int kSubmitKind = 11;
    static constexpr int kConfirmKind = 13;
    static constexpr int kStatusKind = 14;

    PaymentPanel(AccountOwner& main, QWidget* parent);
    ~PaymentPanel() override;

    // The purchase of the packages panel: the pay button's caption and the package's code.
    void preparePayment(const String& caption, const String& package);
    // Empties the form and makes the inputs usable (whenever a panel is chosen from the compose
    // panel's menu).
    void resetPayment();

    const PaymentForm& form() const { return form_; }
    bool inputsEnabled() const { return inputsEnabled_; }
    int pollIntervalSeconds() const { return pollIntervalSeconds_; }
    const Picture& seal() const { return seal_; }
    // Where a click opens the seal's verification page, in panel pixels.
    QRect sealClickArea() const;

    void showPanel(bool show) override;

protected:
    void onCommand(unsigned wParam) override;
    void onTimer(unsigned id) override;
    void back() override;
    void paintBody(Canvas& canvas) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pay();
    void readForm();
    void clearForm();
    void setInputsEnabled(bool enabled);
    void setPayCaption(const QString& caption, bool busy);
    String secureSite() const;
    String transactionKey() const;
    void sendPayment(int kind);
    void sendStatusPoll();
    void requestDone(int kind) override;
    void gaveUp(int kind, const char* text);
    void submitted(const XmlNode& root);
    void finished(const XmlNode& payStatus);
    QLineEdit* edit(int id) const;

    PaymentForm form_;
    QString payCaption_ = QStringLiteral("pay $10.00");
    bool inputsEnabled_ = true;
    int pollIntervalSeconds_ = 5;
    Picture seal_;
};
