#include "app/MainWindow.h"

#include "account/AccountPanels.h"
#include "account/PaymentPanel.h"
#include "account/ProfileSaver.h"
#include "app/PanelCatalogue.h"
#include "branding/AboutPanel.h"
#include "core/AnswerProcessor.h"
#include "core/FollowTime.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/XmlNode.h"
#include "messaging/ComposeFonts.h"
#include "messaging/MessageSender.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingPanels.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "net/RequestWorker.h"
#include "net/WorkerMessages.h"
#include "platform/Clock.h"
#include "platform/IdleHooks.h"
#include "platform/SystemErrorText.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "session/PollQuery.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/Panel.h"
#include "shell/PanelContainer.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "shell/TextWindow.h"
#include "window/DesktopNotifier.h"
#include "window/Platform.h"
#include "window/Resources.h"
#include "window/SoundOutput.h"
#include "window/TrayIcon.h"
#include "window/WindowApplication.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr int awayCheckMs = 500;
constexpr int subscriptionTickMs = 1000;
constexpr int exitLogoutWaitMs = 3000;
constexpr const char* kEmptyAnswerText = "unable 2 contact zup service\r\n";
// failedFinally recognises this text by its address, so callers must hand over the constant itself
// and not a copy of its characters.
constexpr const char* kBadAnswerText = "unable 2 connect 2 zup service\r\n";

// The idle-hook library a test names, else the one in the program's folder.
std::string idleLibraryPath(const Platform& platform) {
    // With neither a path nor a program folder the result stays empty; joining an empty folder
    // would give a name in the root directory.
    if (!platform.idleLibraryPath.empty() || platform.programFolder.empty())
        return platform.idleLibraryPath;
    return platform.programFolder + "/" + kIdleLibraryFileName;
}

// The result code of an answer that refuses its request; empty when it refuses nothing.
String refusalCode(const XmlNode& root) {
    // An empty code, "0" and text that does not start with a number all give 0 in atoi and so
    // count as no refusal; "212" comes back as it stands.
    const String rc = childTextOf(root.find("Response"), "rc");
    return rc.isEmpty() || std::atoi(rc.text()) == 0 ? String() : rc;
}

// The tree of an answer to one of the main window's requests; null for an HTML page (a
// proxy's or a portal's, whatever it holds) or bytes that do not parse.
std::unique_ptr<XmlNode> readAnswer(const std::string& bytes) {
    String text{std::string_view(bytes)};
    if (text.find("<HTML>") >= 0 || text.find("<html>") >= 0)
        return nullptr;
    auto root = std::make_unique<XmlNode>();
    if (!root->parse(text))
        return nullptr;
    return root;
}

} // namespace

// Hands the request threads' failure texts to the error panel on the user-interface thread.
class MainWindow::TransportErrors : public ErrorReporter {
public:
    explicit TransportErrors(MainWindow& main) : main_(main) {}
    // Captures the text by value, since the caller's string may be gone when the queued call runs.
    void showError(const String& text) override {
        // Queued behind nothing the thread posts later; dropped when the window is gone.
        QMetaObject::invokeMethod(
            &main_, [main = &main_, text] { main->showError(text, String(), 0); },
            Qt::QueuedConnection);
    }

private:
    MainWindow& main_;
};

MainWindow::MainWindow(const Platform& platform)
    : Frame(platform), session_(platform.endpoint->homeHost), notifier_(platform.notifier),
      tray_(platform.tray), requestContext_(*this, *platform.network, *platform.endpoint),
      transportErrors_(std::make_unique<TransportErrors>(*this)),
      idleMonitor_(*this, platform.clock ? *platform.clock : systemClock(),
                   idleLibraryPath(platform)) {
    requestContext_.credentialsPrompt = platform.credentialsPrompt;
    requestContext_.errorReporter = transportErrors_.get();
    for (auto& worker : workers_)
        worker = std::make_unique<RequestWorker>(requestContext_);
    for (int role : {PollWorker, BrandingWorker, SendWorker, ProfileSaveWorker})
        worker(role).setAnswerReader(readAnswer);
    sender_ = std::make_unique<MessageSender>(*this);
    profileSaver_ = std::make_unique<ProfileSaver>(*this);
    messageWindows_ = std::make_unique<MessageWindows>(*this);
    setProductNameStatus();
    setTimer(TIMER_IDLE_CHECK, awayCheckMs);
    if (platform.tray) {
        platform.tray->setClickHandler([this](TrayIcon::Click click) {
            if (click == TrayIcon::Click::Left)
                post(MSG_TRAY, TrayRecord::iconId, TRAY_LEFT_BUTTON_UP);
            else if (click == TrayIcon::Click::Right)
                post(MSG_TRAY, TrayRecord::iconId, TRAY_RIGHT_BUTTON_UP);
        });
    }
}

MainWindow::~MainWindow() {
    // Panels own workers that report to this window: they go while the window is whole.
    forgetPanels();
    loginPanel_ = nullptr;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    for (const QPointer<TextWindow>& window : textWindows_)
        delete window.data();
}

Panel* MainWindow::makePanel(int templateId, int containerMode, QWidget* parent) {
    // Each feature's panel class joins here; the others are plain panels of their template.
    if (Panel* messaging = createMessagingPanel(*this, templateId, containerMode, parent))
        return messaging;
    if (Panel* account = createAccountPanel(*this, templateId, parent))
        return account;
    switch (templateId) {
    case ErrorPanel::templateId:
        return new ErrorPanel(*this, parent);
    case LoginPanel::templateId:
        return loginPanel_ = new LoginPanel(*this, parent);
    case AboutPanel::templateId:
        return new AboutPanel(*this, parent);
    default:
        return new Panel(*this, templateId, containerMode, parent);
    }
}

Panel* MainWindow::createPanel(int templateId, bool floating) {
    const CatalogueEntry* entry = findCatalogueEntry(templateId);
    if (!entry || entry->isContainer || (entry->containerMode == 0) != floating)
        return nullptr;
    if (floating)
        return makePanel(templateId, 0, this);
    Panel* panel = makePanel(templateId, entry->containerMode, container(entry->containerMode));
    // Shown only by a slide, never with its container.
    panel->hide();
    return panel;
}

void MainWindow::createPanels() {
    for (const CatalogueEntry& entry : panelCatalogue()) {
        if (entry.isContainer)
            createContainer(entry.templateId, entry.containerMode);
        else if (entry.made == Made::AtStart)
            findPanel(entry.templateId);
    }
}

// Panels that hear of the login must be there when it comes.
void MainWindow::loggedIn() {
    for (const CatalogueEntry& entry : panelCatalogue()) {
        if (entry.made == Made::AtLogin)
            findPanel(entry.templateId);
    }
    for (Panel* panel : panels())
        panel->send(MSG_LOGGED_IN, 0, 0);
    branding_.request();
    // The away check stopped at the last logout; a new session has it again.
    if (!timerArmed(TIMER_IDLE_CHECK))
        setTimer(TIMER_IDLE_CHECK, awayCheckMs);
}

ErrorPanel* MainWindow::errorPanel() {
    return qobject_cast<ErrorPanel*>(findPanel(ErrorPanel::templateId));
}

bool MainWindow::processAnswer(const XmlNode& root, bool showErrors) {
    // The leading colons reach the free function, which the member of the same name hides here.
    return ::processAnswer(*this, root, showErrors);
}

bool MainWindow::setStatusText(const String& text) {
    return statusText().set(&text);
}

bool MainWindow::setProductNameStatus() {
    return statusText().set(nullptr);
}

void MainWindow::setProductName(const String& name) {
    statusText().setProductName(name);
    tray_.setTip(name);
    // An icon already in the tray is set again with its own resource once the new tip is stored;
    // where none is shown, none is added.
    if (tray_.present())
        tray_.set(tray_.shownResource());
}

void MainWindow::setStatusImage(int gifId, int trayIconId) {
    statusImage_ = gifId;
    statusButton()->setPicture(loadGifResource(gifId));
    // Once the exit path removed the tray icon, late request reports must not bring it back.
    if (!isVisible() && !exiting_)
        setTrayIcon(trayIconId);
}

// The delta changes the count of running requests; 0 just draws the picture anew. For a session
// with a working network, going from 0 to 1 requests switches 134 to 135, and the way back to 0
// restores 134.
void MainWindow::updateStatus(int delta) {
    requestsInFlight_ += delta;
    const bool busy = requestsInFlight_ != 0;
    const bool failed = networkState_ == -1;
    switch (sessionState_) {
    case 0:
        // Logged out, running requests leave the picture alone; only a failed network changes it.
        if (failed) {
            setStatusImage(133, 168);
        } else {
            setStatusImage(132, 157);
            setProductNameStatus();
        }
        break;
    case 1:
        if (failed)
            setStatusImage(busy ? 152 : 133, busy ? 169 : 168);
        else
            setStatusImage(busy ? 135 : 134, busy ? 156 : 155);
        break;
    case -1:
        // Away uses the same pictures as a session with a failed network, whatever the network
        // state is.
        setStatusImage(busy ? 152 : 133, busy ? 169 : 168);
        break;
    default:
        break;
    }
}

void MainWindow::showError(const String& text, const String& code, int returnPanelId) {
    showOnErrorPanel(text, code, returnPanelId, false);
}

void MainWindow::showNotice(const String& text) {
    showOnErrorPanel(text, String(), 0, true);
}

void MainWindow::showOnErrorPanel(const String& text, const String& code, int returnPanelId,
                                  bool notice) {
    // Once the exit path runs, a late failure (the logout's own) must not bring the window back.
    ErrorPanel* error = exiting_ ? nullptr : errorPanel();
    if (!error)
        return;
    error->setError(text, code, returnPanelId != 0 ? returnPanelId : currentPanelId(), notice);
    error->refresh();
    post(MSG_SHOW_PANEL, ErrorPanel::templateId, 0);
}

void MainWindow::reportSystemError() {
    // Saved first, as the calls below may change errno.
    const int error = errno;
    String text = systemErrorText(error);
    if (text.isEmpty())
        text = formatted("system error # %u\r\n", static_cast<unsigned>(error));
    showError(text, String(), 0);
}

void MainWindow::setComposeText(const String& text) {
    // Longer text is cut to composeCapacity - 1 characters without a message.
    composeText_ = text.leftChars(composeCapacity - 1);
    if (composeText_.isEmpty()) {
        // An emptied text also resets the power compose size. The layout is sent and not posted,
        // so it is done before the panel refreshes; the fonts are fitted later through the posted
        // message.
        setPowerComposeSize(0);
        send(MSG_LAYOUT, 0, 0);
    }
    if (Panel* current = findPanel(currentPanelId()))
        current->refresh();
    post(MSG_COMPOSE_CHANGED, 0, 0);
}

void MainWindow::startAway(bool withNotice) {
    // The logout is sent while the session key is still set; the key is cleared right after it.
    if (withNotice && loginPanel_)
        loginPanel_->sendLogout();
    session_.skey = "";
    sessionState_ = -1;
    // A follow time of zero or less goes away without the text. The hold keeps the text in place
    // until it is released, as awayCheck does on the way back and failedFinally after an
    // unreadable answer.
    if (withNotice && followTimeSeconds(session_.profile.followTime.view()) > 0) {
        setStatusText("following");
        statusText().setHeld(true);
    }
    updateStatus(0);
}

void MainWindow::idleLibraryChanged() {
    requestContext_.idleLibraryVersion = idleMonitor_.idleLibraryVersion();
    statusText().setIdlePrefix(idleMonitor_.idleLibraryLoaded(), followThresholdSeconds_);
}

void MainWindow::setFollowThresholdSeconds(int seconds) {
    followThresholdSeconds_ = seconds;
    statusText().setIdlePrefix(idleMonitor_.idleLibraryLoaded(), followThresholdSeconds_);
}

void MainWindow::playNewMessageSound() {
    if (session_.profile.sound != 0)
        playMessageSound();
}

// Plays whatever the profile says; the sound setting is heeded in playNewMessageSound alone.
void MainWindow::playMessageSound() {
    if (!platform().sound)
        return;
    const QByteArray wave = loadWaveResource(153);
    platform().sound->playWave(std::span(reinterpret_cast<const unsigned char*>(wave.constData()),
                                         static_cast<std::size_t>(wave.size())));
}

bool MainWindow::homeHostReachable() const {
    // The network is asked about the bare host name, so the port is split off; the default port of
    // 0 goes unused.
    const String name = RequestWorker::splitHostPort(session_.homeHost, 0).first;
    return platform().network->connected(name.view());
}

void MainWindow::awayCheck() {
    // Stepping away has precedence: when the monitor has done so, this tick must not log in again
    // at once.
    if (idleMonitor_.goAwayWhenIdle())
        return;
    // The way back is for an away session only, and waits until no payment is open and the user is
    // no longer idle.
    if (sessionState_ >= 0 || paymentOpen_ != 0 || idleMonitor_.idlePastThreshold())
        return;
    // The session state is not changed here; that is left to the login which is started below.
    if (networkState_ == 1 && homeHostReachable()) {
        statusText().setHeld(false);
        setStatusText("hello");
        updateStatus(0);
        if (loginPanel_)
            loginPanel_->send(MSG_START_LOGIN, 0, 0);
    }
}

void MainWindow::armSubscriptionTimer() {
    setTimer(TIMER_SUBSCRIPTION, subscriptionTickMs);
}

void MainWindow::subscriptionTick() {
    // The remaining time is kept as text and loses one each second: "2" becomes "1", and the next
    // tick makes it "0", which is below 1 and ends the countdown. An empty text counts as 0 and so
    // expires on its first tick.
    const int left = std::atoi(session_.profile.subExpiry.text()) - 1;
    session_.profile.subExpiry.set(formatted("%d", left).view());
    if (left < 1) {
        killTimer(TIMER_SUBSCRIPTION);
        // Panel 174 is where the user goes after reading the message.
        showError("your subscription has expired", String(), 174);
    }
}

void MainWindow::showPanel(int templateId) {
    post(MSG_SHOW_PANEL, templateId, 0);
}

void MainWindow::switchPanel(int id) {
    if (!isVisible())
        bringBack();
    if (id != 0)
        setCurrentPanelId(id);
    if ((id == 115 || id == 118) && !session_.profile.canSend())
        id = 172;
    if (id == 174 && !(session_.profile.canPay == "-1"))
        return;
    Panel* shown = id != 0 ? findPanel(id) : nullptr;
    for (Panel* panel : panels()) {
        if (panel != shown)
            panel->showPanel(false);
    }
    if (shown)
        shown->showPanel(true);
}

void MainWindow::openHelp(int helpId) {
    String base = session_.serverBase;
    // Help pages lie beside the application and not below it: a base of "host/app/x" is cut to
    // "host", and one without "/app" is used whole.
    const int app = base.find("/app");
    if (app >= 0)
        base = base.left(app);
    openPage(pages::help(base, unsigned(helpId), formEncode(session_.profile.cn.str()),
                         formEncode(session_.skey)));
}

void MainWindow::openPage(const String& url) {
    platform().browser->openUrl(url);
    // With a delay the window comes back when the timer fires, which gives the browser time to
    // open; without one it comes back at once.
    if (platform().helpPlacementDelayMs > 0)
        setTimer(TIMER_HELP_PLACEMENT, platform().helpPlacementDelayMs);
    else
        bringBack();
}

String MainWindow::sealVerificationUrl() const {
    return platform().endpoint->sealVerificationUrl();
}

void MainWindow::resetPayment() {
    // The cast gives null when the panel was not created, and there is then nothing to reset.
    if (auto* payment = qobject_cast<PaymentPanel*>(findPanel(PaymentPanel::templateId)))
        payment->resetPayment();
}

void MainWindow::cancelAll() {
    for (auto& worker : workers_)
        worker->cancel();
    upgrade_.downloadsCancelled();
    if (WindowApplication* app = WindowApplication::instance()) {
        // Dialogs get the message posted, so they stop their own work when the message loop runs
        // next, after this method has returned.
        for (Window* dialog : app->dialogs())
            dialog->post(MSG_CANCEL_ALL, 0, 0);
    }
}

void MainWindow::networkStateChanged(int state) {
    networkState_ = state;
    updateStatus(0);
    // The service answers again: the step away that the failure set up is off.
    if (state == 1)
        killTimer(TIMER_NETWORK_AWAY);
    if (state == -1) {
        killTimer(TIMER_NETWORK_AWAY);
        // The sign of the follow time does not matter here, just its length: -60 waits 60000 ms,
        // as 60 does. A failure reported again starts the wait from the beginning.
        const int seconds = std::abs(followTimeSeconds(session_.profile.followTime.view()));
        setTimer(TIMER_NETWORK_AWAY, seconds * 1000);
    }
}

void MainWindow::trayCallback(std::intptr_t mouseMessage) {
    if (mouseMessage == TRAY_RIGHT_BUTTON_UP) {
        MenuItems items = {MenuItem::command("show", CMD_SHOW)};
        // The item is offered only where the platform can show notifications at all.
        if (notifier_)
            items.push_back(
                MenuItem::check("notifications", CMD_NOTIFICATIONS, settings_.notificationsOn()));
        items.push_back(MenuItem::command("exit", CMD_EXIT));
        activateWindow();
        const QPoint at = QCursor::pos() - QPoint(20, 20);
        showMenu(this, items, at.x(), at.y(), true);
    } else if (mouseMessage == TRAY_LEFT_BUTTON_UP) {
        activateWindow();
        raise();
        postCommand(CMD_SHOW);
    }
}

void MainWindow::notifyNewMessage(const String& sender, const String& text,
                                  std::function<void(bool reply)> answered) {
    // A user who has the window active sees the message there and needs no notification.
    if (!notifier_ || isActiveWindow() || !settings_.notificationsOn())
        return;
    // The user may answer long after the window is gone; the guard is null then and the answer is
    // dropped.
    const QPointer<MainWindow> guard(this);
    notifier_->notify(QString::fromUtf8(sender.text()), QString::fromUtf8(text.text()),
                      [guard, answered = std::move(answered)](DesktopNotifier::Action action) {
                          if (guard)
                              answered(action == DesktopNotifier::Action::Reply);
                      });
}

void MainWindow::logout() {
    if (sessionState_ == 0)
        return;
    sessionState_ = 0;
    updateStatus(0);
    if (loginPanel_)
        loginPanel_->sendLogout();
    // Everything running stops with the session, but for the logout exchange just sent; an
    // answer already on its way is dropped.
    const bool sending = worker(SendWorker).answerPending();
    cancelAll();
    if (sending)
        sendFinished();
    session_.endSession();
    setComposeText(String());
    recipients_.clear(); // the next user must not send to this one's recipients
    messageWindows_->loggedOut();
    killTimer(TIMER_SUBSCRIPTION);
    killTimer(TIMER_IDLE_CHECK);
}

void MainWindow::exitProgram() {
    // Sent and not posted: the panels are hidden before the logout starts.
    send(MSG_SHOW_PANEL, 0, 0);
    logout();
    // The logout exchange ends with the program; it gets a moment to reach the service.
    if (loginPanel_)
        loginPanel_->finishLogout(exitLogoutWaitMs);
    // Set after the logout has had its time; from here on showOnErrorPanel does nothing and
    // setStatusImage leaves the tray alone.
    exiting_ = true;
    setTrayIcon(0);
    // Posted, so the window closes after this method and its callers have returned.
    postCommand(CMD_CLOSE_APP);
}

std::intptr_t MainWindow::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case MSG_SHOW_PANEL:
        switchPanel(static_cast<int>(wParam));
        return 0;
    case MSG_REQUEST_DONE:
    case MSG_DOWNLOAD_DONE: {
        RequestWorker& worker = *RequestWorker::fromLParam(lParam);
        worker.completionArrived();
        if (message == MSG_REQUEST_DONE)
            requestDone(static_cast<int>(wParam), worker);
        else if (wParam == Branding::kImageDownloadType)
            branding_.imageDownloaded(worker);
        else
            upgrade_.downloadDone(static_cast<int>(wParam), worker);
        return 0;
    }
    case MSG_DOWNLOAD_MODULE:
        upgrade_.downloadModule(String(reinterpret_cast<const char*>(lParam)));
        return 0;
    case MSG_SHOW_FLOATING:
        if (Panel* panel = findFloating(static_cast<int>(wParam & 0xffff)))
            panel->showPanel(true);
        return 0;
    case MSG_REQUEST_COUNT:
        updateStatus(static_cast<int>(wParam));
        return 0;
    case MSG_NETWORK_STATE:
        networkStateChanged(static_cast<int>(wParam));
        return 0;
    case MSG_CANCEL_ALL:
        cancelAll();
        return 0;
    case MSG_HELP:
        openHelp(static_cast<int>(wParam));
        return 0;
    case MSG_TRAY:
        trayCallback(lParam);
        return 0;
    case MSG_START_LOGIN:
        if (loginPanel_)
            loginPanel_->send(MSG_START_LOGIN, 0, 0);
        return 0;
    case MSG_LOGGED_IN:
        loggedIn();
        return 0;
    case MSG_SEND:
        sender_->send();
        return 0;
    case MSG_COMPOSE_CHANGED:
        fitComposeFonts(*this);
        return 0;
    case MSG_SEND_QUEUED:
        send(MSG_SHOW_PANEL, displayMode() == 2 ? 118 : 115, 0);
        if (!composeText_.isEmpty())
            post(MSG_SEND, 0, 0);
        return 0;
    default:
        return Frame::onMessage(message, wParam, lParam);
    }
}

void MainWindow::onCommand(unsigned wParam) {
    switch (wParam) {
    case CMD_CREATE_PANELS:
        createPanels();
        break;
    case CMD_NEW_MESSAGE:
        setComposeText(String());
        recipients_.clear();
        // setComposeText has refreshed the panel already, but with the old recipients; this second
        // refresh shows the empty list.
        if (Panel* current = findPanel(currentPanelId()))
            current->refresh();
        setProductNameStatus();
        break;
    case CMD_EXIT:
        exitProgram();
        break;
    case CMD_POLL_NOW:
        poll(false, false);
        break;
    case CMD_SAVE_FOLLOW:
        profileSaver_->saveFollow();
        break;
    case CMD_SAVE_PERSONAL:
        profileSaver_->savePersonal();
        break;
    case CMD_CLOSE_APP:
        close();
        break;
    case CMD_NOTIFICATIONS:
        settings_.setNotificationsOn(!settings_.notificationsOn());
        break;
    default:
        Frame::onCommand(wParam);
        break;
    }
}

void MainWindow::onTimer(unsigned id) {
    switch (id) {
    case TIMER_POLL:
        // Armed with the interval now in force. If poll declines because the last one still runs,
        // the next tick tries again.
        armPollTimer();
        poll(false, false);
        break;
    case TIMER_STATUS_TEXT:
        statusText().fallbackExpired();
        break;
    case TIMER_SUBSCRIPTION:
        subscriptionTick();
        break;
    case TIMER_NETWORK_AWAY:
        // Ends the timer, since the step away is to happen once for each failure.
        killTimer(TIMER_NETWORK_AWAY);
        // Only a session can go away; a logged-out client stays logged out.
        if (sessionState_ > 0)
            startAway(false);
        break;
    case TIMER_IDLE_CHECK:
        awayCheck();
        break;
    case TIMER_HELP_PLACEMENT:
        killTimer(TIMER_HELP_PLACEMENT);
        bringBack();
        break;
    // The three timers belong to the upgrade, which tells them apart by their id.
    case TIMER_MODULE_RETRY:
    case TIMER_MODULE_WRITE:
    case TIMER_RESTART_STEP:
        upgrade_.timerExpired(id);
        break;
    default:
        break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the window alone would leave the message loop running; quit ends it with exit code
    // 0.
    if (WindowApplication* app = WindowApplication::instance())
        app->quit(0);
}

void MainWindow::readSettingsAtStart() {
    const SettingsStore::StartValues stored = settings_.readAtStart();
    if (!stored.keyExists)
        return;
    if (stored.lastUser)
        session_.profile.cn.set(stored.lastUser->view());
    lastBroadcastTime_ = stored.lastBroadcastTime;
    armPollTimer();
}

void MainWindow::logInWithStoredKey() {
    const std::optional<String> akey = settings_.autoLoginKey();
    if (!akey)
        return;
    session_.akey = *akey;
    session_.profile.autoLogin = 1;
    if (loginPanel_)
        loginPanel_->post(MSG_START_LOGIN, 0, 0);
    setStatusText("connecting...");
}

void MainWindow::setPollInterval(int seconds) {
    pollIntervalSeconds_ = seconds;
    // The time already waited under the old interval is dropped, and the new one starts in full.
    killTimer(TIMER_POLL);
    armPollTimer();
}

void MainWindow::armPollTimer() {
    // A period below one second would poll without pause, and a negative one not at all.
    setTimer(TIMER_POLL, std::max(pollIntervalSeconds_, 1) * 1000);
}

void MainWindow::setColourScheme(int scheme) {
    // An index outside the list of choices is ignored and the present colour stays.
    if (scheme < 0 || scheme >= skinChoiceCount)
        return;
    const Colour chosen = skin::skinChoiceColour(scheme);
    // Frame's version is called by name, because this class's override would also poll and report
    // the colour to the service as if the user had picked it.
    if (skin::setSkinColour(chosen) != chosen)
        Frame::skinColourChanged();
}

void MainWindow::skinColourChanged() {
    // The user picked a colour: repaint, and tell the service at once.
    Frame::skinColourChanged();
    poll(false, true);
}

void MainWindow::requestLogin() {
    if (loginPanel_)
        loginPanel_->post(MSG_START_LOGIN, 0, 0);
}

bool MainWindow::poll(bool announceOldVersion, bool reportColour) {
    RequestWorker& pollWorker = worker(PollWorker);
    if (pollWorker.answerPending() || upgradeInProgress_ != 0)
        return false;
    PollQuery query;
    query.sessionState = sessionState_;
    query.announceOldVersion = announceOldVersion;
    query.reportColour = reportColour;
    query.colour = skin::skinColourIndex(skin::skinColour());
    query.idleLibraryVersion = idleLibraryVersion();
    query.lastBroadcastTime = lastBroadcastTime_;
    pollWorker.discardAnswer();
    pollWorker.start(pages::poll(session_.serverBase, session_.serverDirectory) +
                         query.text(session_),
                     this, MSG_REQUEST_DONE, kPollKind, 1, String(), 0, 0);
    return true;
}

void MainWindow::sendFinished() {
    // Either compose panel may have started the send, so both are told; one that does not exist is
    // skipped.
    for (int compose : {115, 118}) {
        if (Panel* panel = findPanel(compose))
            panel->post(MSG_SEND_FINISHED, 0, 0);
    }
}

void MainWindow::failedFinally(int kind, const RequestWorker& worker, const char* text) {
    if (kind == kPollKind)
        return;
    const String shown = worker.failureText(text);
    if (kind == kSendKind)
        sender_->unanswered(worker);
    if (text == kBadAnswerText)
        statusText().setHeld(false);
    showError(shown, String(), 0);
}

std::unique_ptr<XmlNode> MainWindow::checkedAnswer(int kind, RequestWorker& worker) {
    // A failed transfer has no answer; it counts as an empty one.
    if (worker.answerLength() == 0) {
        // A send that reached the service may have gone out all the same: sent again, the
        // message could reach its recipients twice, and be paid for twice.
        const bool mayHaveGone = kind == kSendKind && worker.failed() && !worker.neverSent();
        if (mayHaveGone || !worker.retry())
            failedFinally(kind, worker, kEmptyAnswerText);
        return nullptr;
    }
    std::unique_ptr<XmlNode> root = worker.takeTree();
    if (!root) {
        if (!worker.retry())
            failedFinally(kind, worker, kBadAnswerText);
        return nullptr;
    }
    return root;
}

void MainWindow::requestDone(int kind, RequestWorker& worker) {
    // A cancelled worker's completion was already on its way: its session has ended.
    if (worker.cancelled())
        return;
    const std::unique_ptr<XmlNode> root = checkedAnswer(kind, worker);
    if (!root)
        return;
    // A poll's received messages leave the answer before anything else reads it: every lookup
    // of the answer then walks a small tree.
    std::unique_ptr<XmlNode> received =
        kind == kPollKind ? MessageWindows::takeReceived(*root) : nullptr;
    const bool accepted = ::processAnswer(*this, *root, kind != kPollKind);
    // The answer itself may have ended the session (result code 212).
    if (worker.cancelled())
        return;
    // A refusal is the service's answer, not a failed transfer: sent again, the request would be
    // refused again (a send, whose text stays in view, perhaps sent twice), or, after a session
    // renewal, refused for the old key and the new session's login cancelled by the logout.
    const String refused = !accepted ? refusalCode(*root) : String();
    if (!accepted && refused.isEmpty()) {
        if (worker.retry())
            return;
        if (kind == kSendKind) {
            // Without an envelope nothing says the message went, as after an answer that does
            // not parse.
            if (!root->find("Response")) {
                sender_->unanswered(worker);
                return;
            }
            sendFinished();
        }
    }
    upgrade_.answerArrived(*root);
    if (const XmlNode* broadcast = root->find("Broadcast"))
        showBroadcast(*broadcast);
    switch (kind) {
    case kPollKind:
        messageWindows_->pollAnswer(*root, std::move(received));
        break;
    case kSendKind:
        if (refused.isEmpty())
            sender_->answerArrived(*root);
        else
            sender_->failed(refused, childTextOf(root->find("Result"), "description"));
        break;
    case kProfileSaveKind:
        profileSaver_->answered(accepted);
        break;
    case kBrandingKind:
        branding_.answerArrived(*root);
        break;
    default:
        break;
    }
}

TextWindow* MainWindow::makeTextWindow(const String& text) {
    auto* window = new TextWindow(*this, text);
    // Remembered so that the destructor can delete windows still open; the QPointer turns null
    // when one is deleted earlier.
    textWindows_.emplace_back(window);
    return window;
}

void MainWindow::openTextWindow(const String& text) {
    makeTextWindow(text)->open();
}

void MainWindow::showBroadcast(const XmlNode& broadcast) {
    TextWindow* window = makeTextWindow(broadcast.childText("sysMsg"));
    // Listed a second time, so that openBroadcasts can tell broadcasts from other text windows.
    broadcastWindows_.emplace_back(window);
    // The time goes out with the next poll and is stored as well, so that it is known again after
    // a restart.
    lastBroadcastTime_ = broadcast.childText("mdt");
    settings_.setLastBroadcastTime(lastBroadcastTime_);
    window->open();
}

std::vector<TextWindow*> MainWindow::openBroadcasts() const {
    std::vector<TextWindow*> open;
    for (const QPointer<TextWindow>& window : broadcastWindows_) {
        // Deleted windows and hidden ones stay in the list but are passed over here.
        if (window && window->isVisible())
            open.push_back(window.data());
    }
    return open;
}
