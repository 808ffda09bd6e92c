#pragma once

#include "core/String.h"
#include "net/RequestWorker.h"
#include "shell/Panel.h"

class AccountOwner;
class XmlNode;

// The PIN that completes a registration (template 172): authorise with the code sent to the
// mobile, ask for it again, open the terms. Shown whenever the account still waits for it.
class PinPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 172;
    static constexpr int textId = 1021;
    static constexpr int termsId = 1027;
    static constexpr int submitId = 1035;
    static constexpr int codeId = 1037;
    static constexpr int resendId = 1041;
    // Request kinds of the panel's worker.
    static constexpr int kResendKind = 10;
    static constexpr int kAuthoriseKind = 11;
    // The service may take long to send an SMS: a longer wait and a single retry.
    static constexpr unsigned kTimeoutSeconds = 80;
    static constexpr unsigned kRetryLimit = 1;

    PinPanel(AccountOwner& main, QWidget* parent);

    RequestWorker& worker() { return worker_; }

    void showPanel(bool show) override;
    void refresh() override;

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;

private:
    void readForm();
    void submitPressed();
    void authorise();
    void resend();
    void startRequest(int kind, const char* action);
    // The button of a request of that kind, usable again with its caption.
    void restoreButton(int kind);
    // A request of that kind runs: its button keeps its busy caption.
    bool running(int kind) const;
    void followCode();
    String fullNumber() const;
    void requestDone(int kind);
    std::unique_ptr<XmlNode> checkedAnswer(int kind);
    void authorised();

    AccountOwner& main_;
    RequestWorker worker_;
    String code_;
};
