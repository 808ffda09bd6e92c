#pragma once

#include "core/String.h"
#include "net/RequestWorker.h"
#include "shell/Panel.h"

class AccountOwner;
class QComboBox;
class XmlNode;

// A new account (template 170): the entries go straight into the live profile, so that the
// login and the PIN panel that follow a successful registration use them.
class RegistrationPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 170;
    static constexpr int nameId = 1001;
    static constexpr int countryId = 1002;
    static constexpr int mobileId = 1003;
    static constexpr int mailId = 1004;
    static constexpr int dialCodeId = 1005;
    static constexpr int passwordId = 1006;
    static constexpr int verifyId = 1007;
    static constexpr int submitId = 1037;
    static constexpr int cancelId = 1038;
    static constexpr int kRegisterKind = 0;

    RegistrationPanel(AccountOwner& main, QWidget* parent);

    RequestWorker& worker() { return worker_; }
    QComboBox* countryList() const;

    void showPanel(bool show) override;
    void refresh() override;

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;

private:
    // The edits' texts, bound to the controls; the profile's fields are fixed-width.
    struct Form {
        String mail, givenName, dialCode, mobile, password, newPassword;
    };

    void prepare();
    void readForm();
    void writeForm();
    void submit();
    // The first failed check's text; empty when the entries may be sent.
    const char* failedCheck();
    String body() const;
    void requestDone();
    std::unique_ptr<XmlNode> checkedAnswer();
    void setSubmit(const char* caption, bool busy);

    AccountOwner& main_;
    RequestWorker worker_;
    Form form_;
};
