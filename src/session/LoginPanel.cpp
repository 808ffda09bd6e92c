/*
 * Runs the login, logout and password mail exchanges through one worker, so at most one of them is
 * under way. A press on the button moves the edits into the session profile and posts
 * MSG_START_LOGIN; startLogin builds the request from the profile, not from the edits. The worker
 * reports back with MSG_REQUEST_DONE, after which checkedAnswer filters out failures and
 * loginAnswered either opens the session or resets its state. Showing the panel during a session
 * logs out first.
 */
#include "session/LoginPanel.h"

#include "core/AnswerProcessor.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "net/RequestContext.h"
#include "session/ErrorPanel.h"
#include "session/LoginOwner.h"
#include "session/SettingsStore.h"
#include "shell/BusyButton.h"
#include "shell/Control.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <QLineEdit>

#include <chrono>
#include <thread>

namespace {

constexpr const char* kNoConnectionText =
    "could not connect to zup service...\r\nplease try again\r\n";
constexpr const char* kNoResponseText =
    "comms error\r\ncould not connect to zup service...\r\nplease try again\r\n";
constexpr const char* kLoginCaption = "zup in";

} // namespace

LoginPanel::LoginPanel(LoginOwner& main, QWidget* parent)
    : Panel(main.frame(), templateId, 1, parent), main_(main), worker_(main.requestContext()),
      version_(kProgramVersion) {
    controlMap()
        .text(emailId, &cn_, fieldCapacity)
        .text(passwordId, &password_, fieldCapacity)
        .text(versionId, &version_, 16);
}

BusyButton* LoginPanel::loginButton() const {
    return qobject_cast<BusyButton*>(control(loginId));
}

void LoginPanel::setButtonCaption(const char* caption, bool busy) {
    BusyButton* button = loginButton();
    if (!button)
        return;
    button->setCaption(QString::fromUtf8(caption));
    if (busy)
        button->setBusy();
    else
        button->clearBusy();
}

void LoginPanel::refresh() {
    ProfileRecord& profile = main_.session().profile;
    cn_ = profile.cn.str();
    password_ = profile.password.str();
    Panel::refresh();
}

// The requests read the profile only, so this must run before a request that should carry what was
// just typed.
void LoginPanel::takeEdits() {
    controlMap().store(this);
    ProfileRecord& profile = main_.session().profile;
    profile.cn.set(cn_.view());
    profile.password.set(password_.view());
}

void LoginPanel::showPanel(bool show) {
    if (!show) {
        // What the user typed stays for the next visit; texts set by code are not undone.
        auto* email = qobject_cast<QLineEdit*>(control(emailId));
        auto* password = qobject_cast<QLineEdit*>(control(passwordId));
        // Both flags are taken before the base call hides the panel, because they count only while
        // it is shown.
        const bool emailTyped = isShown() && email && email->isModified();
        const bool passwordTyped = isShown() && password && password->isModified();
        Panel::showPanel(false);
        ProfileRecord& profile = main_.session().profile;
        // An edit the user did not touch leaves the profile alone, so a name or password that code
        // has set there meanwhile survives the hiding.
        if (emailTyped)
            profile.cn.set(cn_.view());
        if (passwordTyped)
            profile.password.set(password_.view());
        return;
    }
    // Judged before the base call changes the shown state. Showing a panel that is already visible
    // must not log out, nor does showing it in session state 0.
    const bool endsSession = show && !isShown() && main_.frame().sessionState() != 0;
    if (endsSession) {
        main_.logout();
        // refresh fills the password edit from the profile, so the ended session's password has to
        // go from there.
        main_.session().profile.password.clear();
    }
    Panel::showPanel(show);
    if (!endsSession)
        return;
}

// A known login name leaves the password to type, also after a refused one.
QWidget* LoginPanel::focusOnShow() const {
    return control(main_.session().profile.cn.isEmpty() ? emailId : passwordId);
}

void LoginPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if (id == 1) {
        // Enter logs in from the password edit and the button; elsewhere it moves on.
        if (focusIsOn({passwordId, loginId}))
            loginPressed();
        else
            Panel::onCommand(wParam);
        return;
    }
    // Ids 1 and 2 aside, the buttons act on a click alone; other notifications, such as those of
    // the edits, are left to the base.
    if (notificationOf(wParam) != NOTIFY_CLICKED) {
        Panel::onCommand(wParam);
        return;
    }
    switch (id) {
    case loginId:
        loginPressed();
        break;
    case mailPasswordId:
        mailPassword();
        break;
    case registerId:
        main_.frame().post(MSG_SHOW_PANEL, 170, 0);
        break;
    default:
        Panel::onCommand(wParam);
        break;
    }
}

void LoginPanel::loginPressed() {
    if (worker_.busy())
        return;
    takeEdits();
    // The edits are already in the profile here, so the name typed is kept even when the missing
    // password stops the login.
    if (main_.session().profile.password.isEmpty()) {
        main_.showError("please enter your password", String(), 0);
        return;
    }
    setButtonCaption("connecting", true);
    // Dialling a modem is not something this platform does: an offline machine simply fails
    // to connect and says so.
    post(MSG_START_LOGIN, 0, 0);
}

void LoginPanel::startLogin() {
    // Checked again because this runs from a posted message: two posted in a row would otherwise
    // start two requests on the one worker.
    if (worker_.busy())
        return;
    SessionRecord& session = main_.session();
    main_.setSessionState(1);
    main_.settings().setLastUser(session.profile.cn.str());
    const std::optional<String> mode = main_.settings().lastMode();
    // The order of the cases counts: with no stored mode panel 115 follows even if the window is
    // hidden. With a stored mode, a hidden window gets no panel, "power" gives 118 and any other
    // text 115.
    if (!mode)
        panelAfterLogin_ = 115;
    else if (!main_.frame().isVisible())
        panelAfterLogin_ = 0;
    else
        panelAfterLogin_ = *mode == "power" ? 118 : 115;

    const String cn = formEncode(session.profile.cn.str());
    String body;
    // A stored key takes the place of the password, which is then not sent at all.
    if (session.akey.isEmpty()) {
        // The temporary that formEncode returns lives until the whole call is done, so its text()
        // pointer is valid while the body is built.
        body = formatted("cn=%s&passwd=%s&av=%s&d1v=%s", cn.text(),
                         formEncode(session.profile.password.str()).text(), kProgramVersion,
                         main_.requestContext().idleLibraryVersion.text());
    } else {
        main_.setSessionState(0);
        body = formatted("cn=%s&akey=%s&av=%s&d1v=%s", cn.text(), session.akey.text(),
                         kProgramVersion, main_.requestContext().idleLibraryVersion.text());
    }
    worker_.discardAnswer();
    main_.updateStatus(0);
    worker_.start(pages::session(session.homeHost), this, MSG_REQUEST_DONE, kLoginKind, 0, body, 1,
                  1);
    setButtonCaption("connecting", true);
}

void LoginPanel::mailPassword() {
    takeEdits();
    // Unlike a login, which gives up when the worker is busy, the password mail cancels the
    // running request and takes its place.
    if (worker_.busy())
        worker_.cancel();
    worker_.discardAnswer();
    const SessionRecord& session = main_.session();
    worker_.start(pages::emailPassword(session.homeHost, formEncode(session.profile.cn.str())),
                  this, MSG_REQUEST_DONE, kMailPasswordKind, 0, String(), 0, 1);
    setButtonCaption("resending", true);
}

void LoginPanel::sendLogout() {
    // Written before the busy check, so the mode is remembered even when no logout can be sent.
    // Display mode 2 gives "power", which startLogin turns into panel 118.
    main_.settings().setLastMode(main_.frame().displayMode() == 2 ? "power" : "large");
    if (worker_.busy())
        return;
    // The name and skey are read here, so the session must still hold them when this is called.
    const SessionRecord& session = main_.session();
    worker_.discardAnswer();
    worker_.start(pages::session(session.homeHost), this, MSG_REQUEST_DONE, kLogoutKind, 0,
                  formatted("cn=%s&skey=%s&logout", formEncode(session.profile.cn.str()).text(),
                            session.skey.text()),
                  0, 1);
}

void LoginPanel::finishLogout(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Blocks the calling thread in steps of 5 ms and handles no messages meanwhile. It returns at
    // once for a worker that is idle or busy with another kind, and for a timeout of 0; otherwise
    // the wait can overrun the limit by about one step.
    while (worker_.busy() && worker_.kind() == kLogoutKind &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::intptr_t LoginPanel::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case MSG_START_LOGIN:
        startLogin();
        return 0;
    case MSG_REQUEST_DONE:
        // lParam tells whose request ended; a completion from another worker is ignored.
        if (RequestWorker::fromLParam(lParam) == &worker_) {
            // The completion is acknowledged first, since requestDone may call retry() on the same
            // worker.
            worker_.completionArrived();
            requestDone(static_cast<int>(wParam));
        }
        return 0;
    case MSG_CANCEL_ALL:
        // A running logout is spared, so that the service still learns of the session's end.
        if (worker_.busy() && worker_.kind() != kLogoutKind) {
            worker_.cancel();
            setButtonCaption(kLoginCaption, false);
        }
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

void LoginPanel::failed(const String& text, bool backToLogin) {
    setButtonCaption(kLoginCaption, false);
    main_.showError(text, String(), backToLogin ? templateId : 0);
    main_.setSessionState(0);
    main_.updateStatus(0);
}

// Each check that fails first asks the worker for a retry and stays silent if it gets one; the
// error appears only when retry() refuses. Null therefore means either that a new attempt is
// running or that the user has been told, and the caller has nothing left to do.
std::unique_ptr<XmlNode> LoginPanel::checkedAnswer() {
    if (worker_.failed()) {
        if (!worker_.retry())
            failed(worker_.failureText(kNoConnectionText), false);
        return nullptr;
    }
    String text(worker_.answer() ? worker_.answer() : "");
    // A null answer was turned into an empty text and ends here too, as does a page without the
    // expected element.
    if (text.find("<Response") < 0) {
        if (!worker_.retry())
            failed(kNoResponseText, true);
        return nullptr;
    }
    auto root = std::make_unique<XmlNode>();
    if (!root->parse(text)) {
        if (!worker_.retry())
            failed(kCommsErrorText, true);
        return nullptr;
    }
    return root;
}

void LoginPanel::requestDone(int kind) {
    const std::unique_ptr<XmlNode> root = checkedAnswer();
    if (!root)
        return;
    setButtonCaption(kLoginCaption, false);
    // The answer to a logout matches neither kind: it only resets the button.
    if (kind == kLoginKind)
        loginAnswered(*root);
    else if (kind == kMailPasswordKind)
        processAnswer(main_, *root, true);
}

void LoginPanel::loginAnswered(const XmlNode& root) {
    SessionRecord& session = main_.session();
    // Remembered before processAnswer, which works on main_ and may change the session.
    const bool withKey = !session.akey.isEmpty();
    const bool usable = processAnswer(main_, root, !withKey);
    // A usable answer without a session key is still no login.
    if (usable && !session.skey.isEmpty()) {
        main_.updateStatus(0);
        main_.setStatusText("connected");
        main_.frame().post(MSG_LOGGED_IN, 0, 0);
        if (panelAfterLogin_ != 0)
            main_.frame().post(MSG_SHOW_PANEL, panelAfterLogin_, 0);
        panelAfterLogin_ = 0;
        main_.frame().postCommand(CMD_POLL_NOW);
        return;
    }
    main_.setSessionState(0);
    main_.updateStatus(0);
    // With the key emptied, the next startLogin sends the password instead.
    if (withKey) {
        // A refused key is not tried again.
        session.akey = String();
        main_.forgetAutoLoginKey();
        return;
    }
    // Sets the same text and code again just to make "ok" lead back to this panel. Both were
    // shortened before, so a second cut changes nothing.
    if (ErrorPanel* error = main_.errorPanel())
        error->setError(error->text(), error->code(), templateId);
}
