/*
 * Runs the two requests that finish a registration, authorising the typed PIN and asking for a new
 * one, over one worker, so that they never overlap. A button press goes through startRequest() to
 * the worker, whose MSG_REQUEST_DONE comes back through onMessage() to requestDone() and
 * checkedAnswer(). The typed code lives in code_ and in the session profile's pinCode, and
 * readForm() and refresh() carry it between them. Button captions follow from what the worker is
 * doing and whether code_ is empty, so each path that ends a request has to restore its button.
 */
#include "account/PinPanel.h"

#include "account/AccountOwner.h"
#include "account/AccountPanels.h"
#include "account/AccountTexts.h"
#include "account/BusyCaption.h"
#include "core/AnswerProcessor.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

PinPanel::PinPanel(AccountOwner& main, QWidget* parent)
    : Panel(main.frame(), templateId, 1, parent), main_(main), worker_(main.requestContext()) {
    worker_.setTimeout(std::chrono::seconds(kTimeoutSeconds));
    worker_.setRetryLimit(kRetryLimit);
    // The limit comes from the width of the profile field that receives the code, so the two stay
    // in step if that width changes.
    controlMap().text(codeId, &code_, decltype(ProfileRecord::pinCode)::kWidth);
}

String PinPanel::fullNumber() const {
    const ProfileRecord& profile = main_.session().profile;
    return profile.dialCode.str() + profile.mobile.str();
}

// The caption is worked out last because it depends on the code_ just loaded from the profile.
void PinPanel::refresh() {
    code_ = main_.session().profile.pinCode.str();
    Panel::refresh();
    followCode();
}

// The preparation belongs to the change from hidden to shown; showing a panel that is already
// visible must not wipe a half-typed code. A resend still under way keeps its busy caption.
void PinPanel::showPanel(bool show) {
    if (show && !isShown()) {
        ProfileRecord& profile = main_.session().profile;
        setControlText(control(textId),
                       QString::fromUtf8(formatted("%s, your new zup pin code\nwas sent to your "
                                                   "mobile:",
                                                   profile.givenName.text())
                                             .text()));
        if (!running(kResendKind))
            restoreButton(kResendKind);
        // Back from an error, the code is as the user typed it, ready to be sent again.
        if (main_.frame().previousPanelId() != kErrorPanelId)
            profile.pinCode.clear();
    }
    Panel::showPanel(show);
}

void PinPanel::readForm() {
    controlMap().store(this);
    main_.session().profile.pinCode.set(code_.view());
}

// Both buttons share the worker, so busy() alone does not tell which of them is waiting; the kind
// has to match too.
bool PinPanel::running(int kind) const {
    return worker_.busy() && worker_.kind() == kind;
}

void PinPanel::followCode() {
    // A running authorisation keeps its caption until it is answered.
    if (running(kAuthoriseKind))
        return;
    restoreButton(kAuthoriseKind);
}

// The idle resend button shows the number itself: dial code "+44" and mobile "7700" give
// "+447700". The submit button reads "back" while the code is empty, matching submitPressed(),
// which then leaves for panel 181 instead of sending.
void PinPanel::restoreButton(int kind) {
    if (kind == kResendKind) {
        setBusyCaption(control(resendId), fullNumber().text(), false);
        return;
    }
    setBusyCaption(control(submitId), code_.isEmpty() ? "back" : "submit", false);
}

void PinPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if (id == 1) {
        // Enter presses the button from the code edit and the button itself.
        if (focusIsOn({submitId, codeId}))
            submitPressed();
        else
            Panel::onCommand(wParam);
        return;
    }
    // Each edit is stored at once, so the first character typed turns "back" into "submit" and
    // deleting the last one turns it back.
    if (id == codeId && notificationOf(wParam) == NOTIFY_CHANGE) {
        readForm();
        followCode();
        return;
    }
    if (notificationOf(wParam) != NOTIFY_CLICKED) {
        Panel::onCommand(wParam);
        return;
    }
    switch (id) {
    case submitId:
        submitPressed();
        break;
    case resendId:
        resend();
        break;
    case termsId:
        main_.frame().post(MSG_HELP, termsId, 0);
        break;
    default:
        Panel::onCommand(wParam);
        break;
    }
}

void PinPanel::submitPressed() {
    readForm();
    if (code_.isEmpty())
        main_.frame().post(MSG_SHOW_PANEL, 181, 0);
    else
        authorise();
}

// A running request of either kind makes the press a no-op: nothing is queued and no caption
// changes. The same holds for resend().
void PinPanel::authorise() {
    if (worker_.busy())
        return;
    setBusyCaption(control(submitId), "authorising", true);
    startRequest(kAuthoriseKind, "auth&tcacc=");
}

void PinPanel::resend() {
    if (worker_.busy())
        return;
    setBusyCaption(control(resendId), "resending", true);
    startRequest(kResendKind, "resendauth");
}

// The action is the last value of the format, so text appended to the body continues it. With code
// 1234 the body ends in "action=auth&tcacc=1234"; a resend ends in "action=resendauth".
void PinPanel::startRequest(int kind, const char* action) {
    const SessionRecord& session = main_.session();
    String body =
        formatted("cn=%s&skey=%s&action=%s", formEncode(session.profile.mail.str()).text(),
                  session.skey.text(), action);
    // The code is what the user typed: encoded, so that it stays one value.
    if (kind == kAuthoriseKind)
        body += formEncode(code_);
    worker_.discardAnswer();
    worker_.start(pages::profile(session.serverBase, session.serverDirectory), this,
                  MSG_REQUEST_DONE, kind, 0, body, 0, 1);
}

std::intptr_t PinPanel::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case MSG_REQUEST_DONE:
        // The message's lParam names the worker that finished, and a completion from another one
        // is ignored. completionArrived() goes first, since requestDone() may start the worker
        // again through a retry.
        if (RequestWorker::fromLParam(lParam) == &worker_) {
            worker_.completionArrived();
            requestDone(static_cast<int>(wParam));
        }
        return 0;
    case MSG_CTRL_ENTER:
        // While the pointer is over the button it offers the resend, and on leaving it shows the
        // number again. During a resend both steps are skipped, or they would overwrite
        // "resending".
        if (wParam == resendId && !running(kResendKind))
            setControlText(control(resendId), QStringLiteral("resend my pin"));
        return 0;
    case MSG_CTRL_LEAVE:
        if (wParam == resendId && !running(kResendKind))
            setControlText(control(resendId), QString::fromUtf8(fullNumber().text()));
        return 0;
    case MSG_CANCEL_ALL:
        if (worker_.busy()) {
            // The kind is read before the cancel, so finding the right button does not depend on
            // what the worker keeps afterwards.
            const int kind = worker_.kind();
            worker_.cancel();
            restoreButton(kind);
        }
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

// Returns the parsed answer, or null when the caller has nothing left to do: either a retry has
// begun and the button stays busy, or the error is shown and the button is usable again. A missing
// answer counts as empty text and so as a communication error, as does text without "<Response",
// even if it is well-formed.
std::unique_ptr<XmlNode> PinPanel::checkedAnswer(int kind) {
    const char* failure = nullptr;
    auto root = std::make_unique<XmlNode>();
    if (worker_.failed()) {
        failure = kNoConnectionText;
    } else {
        String text(worker_.answer() ? worker_.answer() : "");
        if (text.find("<Response") < 0 || !root->parse(text))
            failure = kCommsErrorText;
    }
    if (!failure)
        return root;
    if (!worker_.retry()) {
        restoreButton(kind);
        main_.showError(failure, String(), 0);
    }
    return nullptr;
}

void PinPanel::requestDone(int kind) {
    const std::unique_ptr<XmlNode> root = checkedAnswer(kind);
    if (!root)
        return;
    // A resend has no follow-up step, so the result of processAnswer() is not needed here. For an
    // authorisation that result decides between entering the session and the "invalid auth code"
    // error.
    if (kind == kResendKind) {
        restoreButton(kResendKind);
        main_.processAnswer(*root, true);
        return;
    }
    if (main_.processAnswer(*root, true)) {
        authorised();
        return;
    }
    restoreButton(kAuthoriseKind);
    main_.showError("invalid auth code\r\n", String(), 0);
}

// Restores the button first so that the panel is ready for another visit, then raises the session
// state before posting the messages that rely on a logged-in session.
void PinPanel::authorised() {
    restoreButton(kAuthoriseKind);
    // The session that the registration's login opened is now a full one.
    main_.setSessionState(1);
    main_.openTextWindow("zup> welcome 2 zup!");
    Frame& frame = main_.frame();
    frame.post(MSG_LOGGED_IN, 0, 0);
    frame.post(MSG_SHOW_PANEL, 115, 0);
    main_.setStatusText("pelmix");
    frame.postCommand(CMD_POLL_NOW);
    frame.post(MSG_REQUEST_COUNT, 0, 0);
}
