#pragma once

#include "net/RequestWorker.h"
#include "shell/Panel.h"

class BusyButton;
class LoginOwner;
class XmlNode;

// The login panel: the e-mail address and password, "zup in", "mail my password" and
// "register new". Its one worker carries the login, the logout and the password mail. Shown
// while a session exists, it ends that session.
class LoginPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 131;
    static constexpr int emailId = 1004;
    static constexpr int passwordId = 1006;
    static constexpr int loginId = 1034;
    static constexpr int mailPasswordId = 1027;
    static constexpr int registerId = 1037;
    static constexpr int versionId = 1045;
    static constexpr int fieldCapacity = 50;

    // Request kinds of the panel's worker.
    static constexpr int kMailPasswordKind = 10;
    static constexpr int kLoginKind = 11;
    static constexpr int kLogoutKind = 12;

    LoginPanel(LoginOwner& main, QWidget* parent);

    // The logout exchange alone, and "lastMode" for the next login.
    void sendLogout();
    // Waits, at most timeoutMs, for a running logout exchange to reach the service (at exit,
    // where the program would otherwise end it).
    void finishLogout(int timeoutMs);
    RequestWorker& worker() { return worker_; }
    // The panel shown after the login that runs; 0 for none.
    int panelAfterLogin() const { return panelAfterLogin_; }

    void showPanel(bool show) override;
    void refresh() override;

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;
    QWidget* focusOnShow() const override;

private:
    void loginPressed();
    void mailPassword();
    void startLogin();
    void requestDone(int kind);
    // The transport, text and parse checks; the parsed answer, or null when handled.
    std::unique_ptr<XmlNode> checkedAnswer();
    void failed(const String& text, bool backToLogin);
    void loginAnswered(const XmlNode& root);
    void takeEdits();
    void setButtonCaption(const char* caption, bool busy);
    BusyButton* loginButton() const;

    LoginOwner& main_;
    RequestWorker worker_;
    String cn_;
    String password_;
    String version_;
    int panelAfterLogin_ = 0;
};
