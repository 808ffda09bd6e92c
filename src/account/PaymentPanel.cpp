/*
 * Takes the card details and carries a payment to its end at the secure site. pay() checks the
 * form and sends a submit; a good answer sends a confirm with the same fields, and a good answer
 * to that starts status polls, which go on until payStatus is zero or more. The owner's account
 * tree must already hold the transaction key and the SecureSite, which the packages panel puts
 * there. inputsEnabled_ locks the form meanwhile. The card data stays in form_ through both
 * requests, while the texts built from it are wiped after use.
 */
#include "account/PaymentPanel.h"

#include "account/AccountOwner.h"
#include "account/AnswerCheck.h"
#include "account/PackagesPanel.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "shell/BusyButton.h"
#include "shell/Control.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "window/Canvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>

namespace {

constexpr FailureTexts kFailures{
    "could not connect to zup service...\r\nplease try again\r\n",
    "error submitting payment\r\ncould not connect to zup service...\r\n please try again\r\n",
    "error submitting payment\r\n",
};
constexpr unsigned kTimeoutSeconds = 80;
constexpr unsigned kRetryLimit = 1;
// The seal is drawn here; its click area lies a little lower and to the right.
constexpr QPoint kSealAt(1, 14);
constexpr QPoint kSealClickAt(10, 20);
constexpr int kInputIds[] = {PaymentPanel::creditCardId, PaymentPanel::nameId,
                             PaymentPanel::numberId, PaymentPanel::expiryId, PaymentPanel::cvvId};

String textOf(const XmlNode* node, const char* name) {
    const XmlNode* found = node ? node->find(name) : nullptr;
    return found ? found->text() : String();
}

bool firstRcIsZero(const XmlNode& root) {
    const XmlNode* rc = root.find("rc");
    return rc && rc->textRef() == "0";
}

// Appends "&key=value" (no "&" first) with the value form-encoded, leaving no copy behind.
void appendField(std::string& body, const char* key, std::string_view value) {
    if (!body.empty())
        body += '&';
    body += key;
    body += '=';
    String plain(value);
    String encoded = formEncode(plain);
    body += encoded.view();
    wipe(plain);
    wipe(encoded);
}

template <int Width> void readEdit(const QLineEdit* edit, FixedText<Width>& field) {
    QByteArray bytes = edit ? edit->text().toUtf8() : QByteArray();
    field.set(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // These bytes are a second copy of what was typed, so they are overwritten once the field has
    // been set.
    bytes.fill('\0');
}

} // namespace

PaymentPanel::PaymentPanel(AccountOwner& main, QWidget* parent)
    : WorkerPanel(main, templateId, parent) {
    worker_.setTimeout(std::chrono::seconds(kTimeoutSeconds));
    // Only the creditCard choice goes through the control map; readForm() fetches the four texts
    // itself, so that it can wipe the bytes in between.
    controlMap().check(creditCardId, &form_.creditCard);
    if (!seal_.loadFromResource(sealGif))
        main_.showError("error loading image\r\n", String(), 0);
}

PaymentPanel::~PaymentPanel() {
    clearForm();
}

QLineEdit* PaymentPanel::edit(int id) const {
    return qobject_cast<QLineEdit*>(control(id));
}

QRect PaymentPanel::sealClickArea() const {
    return QRect(kSealClickAt, seal_.size());
}

void PaymentPanel::setPayCaption(const QString& caption, bool busy) {
    auto* button = qobject_cast<BusyButton*>(control(payId));
    if (!button)
        return;
    button->setCaption(caption);
    if (busy)
        button->setBusy();
    else
        button->clearBusy();
}

// Unlocking also brings back the pay caption. Locking leaves the caption to the caller, as pay()
// sets "processing" right after it.
void PaymentPanel::setInputsEnabled(bool enabled) {
    inputsEnabled_ = enabled;
    if (enabled)
        setPayCaption(payCaption_, false);
    if (QWidget* button = control(payId))
        button->setEnabled(enabled);
    for (int id : kInputIds) {
        if (QWidget* input = control(id))
            input->setEnabled(enabled);
    }
}

void PaymentPanel::preparePayment(const String& caption, const String& package) {
    payCaption_ = QString::fromUtf8(caption.text());
    // The code is cut to 5 before it goes into a FixedText<6>.
    form_.package.set(package.leftWhole(5).view());
    setInputsEnabled(true);
}

// Card data sits in three places, and each is cleared here: the form, the worker's request body
// and the edits on screen.
void PaymentPanel::clearForm() {
    form_.clear();
    worker_.wipeBody();
    // Setting the text also drops the edits' undo history.
    for (int id : {nameId, numberId, expiryId, cvvId}) {
        if (QLineEdit* input = edit(id))
            input->setText(QString());
    }
}

void PaymentPanel::resetPayment() {
    clearForm();
    setInputsEnabled(true);
}

void PaymentPanel::showPanel(bool show) {
    if (!show) {
        main_.setPaymentOpen(false);
        WorkerPanel::showPanel(false);
        return;
    }
    WorkerPanel::showPanel(true);
    setInputsEnabled(true);
    main_.setPaymentOpen(true);
    if (auto* area = qobject_cast<QLabel*>(control(messageAreaId))) {
        area->clear();
        area->show();
    }
}

void PaymentPanel::readForm() {
    controlMap().store(this);
    readEdit(edit(nameId), form_.ccName);
    readEdit(edit(numberId), form_.ccNum);
    readEdit(edit(expiryId), form_.ccExpiry);
    readEdit(edit(cvvId), form_.ccCVV2);
}

void PaymentPanel::pay() {
    // Both tests are needed: between two status polls no answer is pending, yet the payment is
    // still open and the inputs are locked.
    if (!inputsEnabled_ || answerPending())
        return;
    readForm();
    // The first check that fails picks the message, and the checks go by length: a card number of
    // 14 digits is refused, one of 15 passes. Nothing has been locked or sent yet, so the user can
    // correct the entry and press again.
    const char* problem = nullptr;
    if (form_.ccName.isEmpty())
        problem = "please enter your name\r\n";
    else if (form_.ccNum.view().size() < 15)
        problem = "please enter a valid credit card number\r\n";
    else if (form_.ccExpiry.view().size() < 4)
        problem = "please enter a valid expiry date\r\n";
    else if (form_.ccCVV2.view().size() < 3)
        problem = "please enter a valid cvv code\r\n";
    if (problem) {
        main_.showError(problem, String(), 0);
        return;
    }
    setInputsEnabled(false);
    setPayCaption("processing", true);
    sendPayment(kSubmitKind);
}

String PaymentPanel::secureSite() const {
    return textOf(main_.accountTree().find("SecureSite"), "URL");
}

String PaymentPanel::transactionKey() const {
    return textOf(&main_.accountTree(), "tkey");
}

// Submit and confirm carry the same fields and differ only in the action, so form_ must stay
// filled until the confirm has been sent.
void PaymentPanel::sendPayment(int kind) {
    std::string fields;
    appendField(fields, "tkey", transactionKey().view());
    appendField(fields, "ccName", form_.ccName.view());
    appendField(fields, "ccNum", form_.ccNum.view());
    appendField(fields, "ccExpiry", form_.ccExpiry.view());
    appendField(fields, "ccCVV2", form_.ccCVV2.view());
    appendField(fields, "package", form_.package.view());
    appendField(fields, "ccAddr", main_.session().profile.mail.view());
    appendField(fields, "action", kind == kSubmitKind ? "submit" : "confirm");
    String body{std::string_view(fields)};
    wipe(fields);
    startWorker(pages::pay(secureSite()), kind, 0, body, 1, 1);
    // This wipes the local text; the worker's body is wiped apart, with wipeBody(), after the
    // answer has come or the retries are used up.
    wipe(body);
}

void PaymentPanel::sendStatusPoll() {
    if (answerPending())
        return;
    startWorker(pages::paymentPoll(secureSite(), formEncode(transactionKey())), kStatusKind, 1,
                String(), 1, 0);
}

void PaymentPanel::onTimer(unsigned id) {
    if (id != statusTimer) {
        WorkerPanel::onTimer(id);
        return;
    }
    // The timer is set again even if sendStatusPoll() sent nothing because an answer is still due,
    // so one slow answer does not end the polling.
    killTimer(statusTimer);
    sendStatusPoll();
    setTimer(statusTimer, pollIntervalSeconds_ * 1000);
}

void PaymentPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if (id == 1) {
        // Enter pays from the pay button and from the CVV edit, the last thing typed.
        if (focusIsOn({payId, cvvId}))
            pay();
        else
            WorkerPanel::onCommand(wParam);
        return;
    }
    if (notificationOf(wParam) == NOTIFY_CLICKED && id == payId)
        pay();
    else if (notificationOf(wParam) == NOTIFY_CLICKED && id == helpId)
        main_.frame().post(MSG_HELP, helpId, 0);
    else
        WorkerPanel::onCommand(wParam);
}

void PaymentPanel::back() {
    // Locked inputs mean that a payment is under way, so its request is cancelled. The timer is
    // stopped in either case, or the polls would go on behind the packages panel.
    if (!inputsEnabled_)
        worker_.cancel();
    killTimer(statusTimer);
    main_.frame().post(MSG_SHOW_PANEL, PackagesPanel::templateId, 0);
}

void PaymentPanel::paintBody(Canvas& canvas) {
    WorkerPanel::paintBody(canvas);
    if (!seal_.isEmpty())
        canvas.image(QRect(kSealAt, seal_.size()), seal_.image());
}

void PaymentPanel::mouseReleaseEvent(QMouseEvent* event) {
    WorkerPanel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !seal_.isEmpty() &&
        sealClickArea().contains(event->position().toPoint()))
        main_.openPage(main_.sealVerificationUrl());
}

void PaymentPanel::gaveUp(int kind, const char* text) {
    // The status polls fail quietly; the next one may get through.
    if (kind == kStatusKind)
        return;
    // The worker's body is no longer needed, but form_ keeps its contents, so the user can press
    // pay again without typing the card anew.
    worker_.wipeBody();
    main_.showError(text, String(), 0);
    setInputsEnabled(true);
}

void PaymentPanel::requestDone(int kind) {
    // A confirm cut off after it went may have been taken, and the card charged: sent again it
    // is refused, so the status polls its answer would have started tell how the payment ended.
    if (kind == kConfirmKind && worker_.failed() && !worker_.neverSent()) {
        worker_.wipeBody();
        // The inputs are left locked on this path, as a new submit must not start while the
        // outcome of this one is open.
        sendStatusPoll();
        return;
    }
    const std::unique_ptr<XmlNode> root = checkedAnswer(
        worker_, kRetryLimit, kFailures, [this, kind](const char* text) { gaveUp(kind, text); });
    if (!root)
        return;
    // The body can go only now: with a null root the worker may be sending it again. A confirm
    // builds its own body from form_.
    worker_.wipeBody();
    if (!main_.processAnswer(*root, true))
        setInputsEnabled(true);
    const String spt = textOf(root.get(), "spt");
    // An spt of 5 sets the polls 5000 ms apart. If it is missing or zero, the interval and the
    // timer stay as they were.
    if (!spt.isEmpty() && std::atoi(spt.text()) > 0) {
        pollIntervalSeconds_ = std::atoi(spt.text());
        setTimer(statusTimer, pollIntervalSeconds_ * 1000);
    }
    // The answer to a submit cannot end the payment, so it returns before payStatus is looked at.
    if (kind == kSubmitKind) {
        if (firstRcIsZero(*root))
            submitted(*root);
        return;
    }
    if (kind == kConfirmKind) {
        // The first poll goes out at once instead of after a full interval. The code then runs on,
        // since this answer may itself hold a payStatus.
        if (firstRcIsZero(*root))
            sendStatusPoll();
        else
            setInputsEnabled(true);
    }
    const XmlNode* payStatus = root->find("payStatus");
    // A payStatus of -1 means still open, and the timer runs on; 0 or more is a result, which
    // stops the polls and goes to finished().
    if (!payStatus || std::atoi(payStatus->textRef().text()) < 0)
        return;
    killTimer(statusTimer);
    finished(*payStatus);
}

void PaymentPanel::submitted(const XmlNode& root) {
    if (auto* area = qobject_cast<QLabel*>(control(messageAreaId))) {
        const String zarMsg = root.childText("zarMsg");
        if (!zarMsg.isEmpty()) {
            area->setText(QString::fromUtf8((zarMsg + "\r" + root.childText("eqvMsg")).text()));
            area->show();
        } else {
            area->hide();
        }
    }
    // The confirm follows at once, without waiting for the user; the message above is only shown
    // while it runs.
    sendPayment(kConfirmKind);
}

void PaymentPanel::finished(const XmlNode& payStatus) {
    const String status = payStatus.text();
    // 0 is a payment that went through; a number above it is a failure and is shown to the user
    // below.
    if (std::atoi(status.text()) == 0) {
        // Sending works again at once; the next poll brings the real balance.
        main_.session().profile.credits.set("1");
        main_.openTextWindow("zup> thank u for payment");
        clearForm();
        setInputsEnabled(true);
        main_.frame().postCommand(CMD_POLL_NOW);
        main_.frame().post(MSG_SHOW_PANEL, 115, 0);
        return;
    }
    const XmlNode* response = payStatus.findAncestor("Response");
    const String message = textOf(response, "*essage");
    const String tranStatus = textOf(response, "tranStatus");
    // Without a message, a status of 2 and a tranStatus of 51 give the fixed text with "2/51" as
    // its last line.
    const String text =
        message.isEmpty()
            ? formatted("transaction failed\r\nplease check your\r\ncredit card details\r\n%s/%s",
                        status.text(), tranStatus.text())
            : formatted("%s\r\n%s/%s", message.text(), status.text(), tranStatus.text());
    main_.showError(text, String(), 0);
    // The same package again, with a fresh transaction key.
    if (Panel* packages = main_.frame().findPanel(PackagesPanel::templateId))
        packages->postCommand(commandWord(PackagesPanel::purchaseId, NOTIFY_CLICKED));
    // The posted command acts as a press of the purchase button, with the option still chosen
    // there. purchase() then calls preparePayment(), which unlocks this form and replaces the
    // caption set here.
    setPayCaption("please wait...", false);
}
