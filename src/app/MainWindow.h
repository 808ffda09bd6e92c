#pragma once

#include "account/AccountOwner.h"
#include "account/ProfileSaver.h"
#include "branding/Branding.h"
#include "branding/BrandingOwner.h"
#include "core/AnswerHost.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "idle/IdleMonitor.h"
#include "idle/IdleOwner.h"
#include "messaging/MessageSender.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "net/RequestContext.h"
#include "net/RequestWorker.h"
#include "session/LoginOwner.h"
#include "session/SettingsStore.h"
#include "session/TrayRecord.h"
#include "shell/BrandingImage.h"
#include "shell/Frame.h"
#include "upgrade/SelfUpgrade.h"
#include "upgrade/UpgradeOwner.h"

#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class DesktopNotifier;
class ErrorPanel;
class LoginPanel;
class TextWindow;

// The hub of the program: the session state, the status display, the panels and the
// messages that panels, controls and request workers send it.
class MainWindow : public Frame,
                   public LoginOwner,
                   public MessagingOwner,
                   public AccountOwner,
                   public BrandingOwner,
                   public IdleOwner,
                   public UpgradeOwner {
    Q_OBJECT
public:
    // The roles of the six request workers.
    enum WorkerRole {
        PollWorker = 1,
        BrandingWorker,
        ExecutableDownloadWorker,
        ModuleDownloadWorker,
        SendWorker,
        ProfileSaveWorker,
    };

    // The kinds of the main window's own requests.
    static constexpr int kSendKind = MessageSender::kSendKind;
    static constexpr int kProfileSaveKind = ProfileSaver::kSaveKind;
    static constexpr int kPollKind = 14;
    static constexpr int kBrandingKind = Branding::kBrandingKind;

    explicit MainWindow(const Platform& platform);
    ~MainWindow() override;

    // State, read by panels and tests.
    SessionRecord& session() override { return session_; }
    const SessionRecord& session() const { return session_; }
    int sessionState() const override { return sessionState_; }
    void setSessionState(int state) override { sessionState_ = state; }
    int requestsInFlight() const { return requestsInFlight_; }
    int networkState() const { return networkState_; }
    bool paymentOpen() const override { return paymentOpen_ != 0; }
    void setPaymentOpen(bool open) override { paymentOpen_ = open ? 1 : 0; }
    bool upgradeInProgress() const override { return upgradeInProgress_ != 0; }
    void setUpgradeInProgress(bool running) override { upgradeInProgress_ = running ? 1 : 0; }
    int followThresholdSeconds() const override { return followThresholdSeconds_; }
    int pollIntervalSeconds() const override { return pollIntervalSeconds_; }
    const String& composeText() const { return composeText_; }
    const String& lastBroadcastTime() const { return lastBroadcastTime_; }
    // The GIF the status button shows.
    int statusImage() const { return statusImage_; }
    TrayRecord& trayIcon() { return tray_; }
    // Made the first time an error is shown.
    ErrorPanel* errorPanel() override;
    LoginPanel* loginPanel() const { return loginPanel_; }
    SettingsStore& settings() override { return settings_; }
    // The broadcast notices shown and not closed yet.
    std::vector<TextWindow*> openBroadcasts() const;
    // The idle-hook library's version text, sent with the login and the poll.
    const String& idleLibraryVersion() const override { return requestContext_.idleLibraryVersion; }
    unsigned idleMilliseconds() const override { return idleMonitor_.idleMilliseconds(); }
    unsigned hookInstallCount() const override { return idleMonitor_.hookInstallCount(); }
    IdleMonitor& idleMonitor() { return idleMonitor_; }
    bool loadIdleHooks() override { return idleMonitor_.loadIdleHooks(); }
    bool removeIdleHooks() override { return idleMonitor_.removeIdleHooks(); }
    SelfUpgrade& upgrade() { return upgrade_; }
    RequestWorker& executableWorker() override { return worker(ExecutableDownloadWorker); }
    RequestWorker& moduleWorker() override { return worker(ModuleDownloadWorker); }
    void removeTrayIcon() override { setTrayIcon(0); }
    // Worker 1..6 by role.
    RequestWorker& worker(int role) { return *workers_.at(role - 1); }
    // The profile as last received from the service; setup edits a copy.
    ProfileRecord& receivedProfile() { return session_.profile; }
    ProfileRecord& editedProfile() override { return editedProfile_; }
    RequestWorker& profileSaveWorker() override { return worker(ProfileSaveWorker); }
    // The message trees: contacts, sent messages, and who the next message goes to.
    XmlNode& contactsRoot() override { return contactsRoot_; }
    XmlNode& outbox() { return messageWindows_->messageStores().outbox(); }
    XmlNode& inbox() { return messageWindows_->messageStores().inbox(); }
    MessageWindows& messageWindows() override { return *messageWindows_; }
    RecipientList& recipients() override { return recipients_; }
    // The compose text itself, bound to the compose panels' message edits.
    String& composeBuffer() override { return composeText_; }
    RequestContext& requestContext() override { return requestContext_; }
    RequestWorker& sendWorker() override { return worker(SendWorker); }
    RequestWorker& pollWorker() override { return worker(PollWorker); }
    RequestWorker& brandingWorker() override { return worker(BrandingWorker); }
    BrandingImage& brandingImage() override { return brandingImage_; }
    // The name the service's branding gave, shown when idle and as the tray tip.
    void setProductName(const String& name) override;
    Frame& frame() override { return *this; }
    bool processAnswer(const XmlNode& root, bool showErrors) override;
    MessageSender& sender() { return *sender_; }
    XmlNode& accountTree() override { return accountTree_; }
    void openPage(const String& url) override;
    String sealVerificationUrl() const override;
    void resetPayment() override;
    void notifyNewMessage(const String& sender, const String& text,
                          std::function<void(bool reply)> answered) override;

    // Operations other parts call directly.
    bool setStatusText(const String& text) override;
    bool setProductNameStatus() override;
    void updateStatus(int delta) override;
    void showError(const String& text, const String& code, int returnPanelId) override;
    void showNotice(const String& text) override;
    void reportSystemError() override;
    void setComposeText(const String& text) override;
    // The send is over, answered or not: the compose panels' buttons become usable again.
    void sendFinished() override;
    // Going away: the session key goes; with the notice the session ends with the service.
    void startAway(bool withNotice) override;
    void idleLibraryChanged() override;
    // The new-message sound, when the account has it on; returns once it has been played.
    void playNewMessageSound() override;
    void playMessageSound() override;
    void openTextWindow(const String& text) override;
    // Arms the subscription countdown (an answer's account left subExpiry at 1 or more).
    void armSubscriptionTimer();
    // Ends the session here and with the service; nothing when logged out.
    void logout() override;
    // Starts a poll on worker 1; false when none was started (busy, or an upgrade runs).
    bool poll(bool announceOldVersion, bool reportColour) override;
    // The start-up reads of the stored settings that need no protection key (login name,
    // broadcast time).
    void readSettingsAtStart();
    // A stored auto-login key starts a login.
    void logInWithStoredKey();

    // What the common answer processing changes.
    void setPollInterval(int seconds) override;
    void setFollowThresholdSeconds(int seconds) override;
    void startSubscriptionCountdown() override { armSubscriptionTimer(); }
    void setColourScheme(int scheme) override;
    void requestLogin() override;
    void showPanel(int templateId) override;
    void storeAutoLoginKey(const String& akey) override { settings_.setAutoLoginKey(akey); }
    void forgetAutoLoginKey() override { settings_.forgetAutoLoginKey(); }
    void skinColourChanged() override;

protected:
    Panel* createPanel(int templateId, bool floating) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;
    void onTimer(unsigned id) override;
    void closeEvent(QCloseEvent* event) override;

    bool statusAllowsSending() const override { return session_.profile.canSend(); }
    void setTrayIcon(int iconId) override { tray_.set(iconId); }

private:
    void createPanels();
    void loggedIn();
    Panel* makePanel(int templateId, int containerMode, QWidget* parent);
    void switchPanel(int templateId);
    void showOnErrorPanel(const String& text, const String& code, int returnPanelId, bool notice);
    // The main window's own answers: the front checks, the common processing, the notices, then
    // the steps of each kind.
    void requestDone(int kind, RequestWorker& worker);
    std::unique_ptr<XmlNode> checkedAnswer(int kind, RequestWorker& worker);
    void failedFinally(int kind, const RequestWorker& worker, const char* text);
    TextWindow* makeTextWindow(const String& text);
    void showBroadcast(const XmlNode& broadcast);
    void openHelp(int helpId);
    void cancelAll();
    void networkStateChanged(int state);
    void armPollTimer();
    void trayCallback(std::intptr_t mouseMessage);
    void subscriptionTick();
    // The network is up for the home host (a local service needs none).
    bool homeHostReachable() const;
    void awayCheck();
    void exitProgram();
    void setStatusImage(int gifId, int trayIconId);

    SessionRecord session_;
    ProfileRecord editedProfile_;
    int sessionState_ = 0;
    int requestsInFlight_ = 0;
    int networkState_ = -1;
    int paymentOpen_ = 0;
    int upgradeInProgress_ = 0;
    int followThresholdSeconds_ = -300;
    int pollIntervalSeconds_ = 10;
    String composeText_;
    String lastBroadcastTime_;
    int statusImage_ = 132;
    bool exiting_ = false;
    DesktopNotifier* notifier_;
    TrayRecord tray_;
    LoginPanel* loginPanel_ = nullptr;
    SettingsStore settings_;
    std::vector<QPointer<TextWindow>> broadcastWindows_;
    RequestContext requestContext_;
    class TransportErrors;
    std::unique_ptr<TransportErrors> transportErrors_;
    std::array<std::unique_ptr<RequestWorker>, 6> workers_;
    XmlNode contactsRoot_{nullptr, "contacts"};
    XmlNode accountTree_{nullptr, "Account", "options"};
    std::unique_ptr<MessageWindows> messageWindows_;
    RecipientList recipients_;
    std::unique_ptr<MessageSender> sender_;
    std::unique_ptr<ProfileSaver> profileSaver_;
    // Every text window opened (broadcasts, the welcome, a payment's thanks), closed ones
    // included until they go.
    std::vector<QPointer<TextWindow>> textWindows_;
    BrandingImage brandingImage_;
    Branding branding_{*this};
    IdleMonitor idleMonitor_;
    SelfUpgrade upgrade_{*this, platform()};
};
