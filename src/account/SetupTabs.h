#pragma once

#include "core/String.h"
#include "shell/Panel.h"

class AccountOwner;
class QComboBox;

// The two tabs of the setup, each editing its part of the one copy of the profile and saving it
// through the main window. The "zup" and "personal" radio buttons (and menu items) switch tabs.
class SetupTab : public Panel {
    Q_OBJECT
public:
    static constexpr int saveId = 1000;
    static constexpr int zupTabId = 1048;
    static constexpr int personalTabId = 1049;

protected:
    SetupTab(AccountOwner& main, int templateId, QWidget* parent);

    // The "save" button, usable (after a save it stays busy until the tab is shown again).
    void setSaveButton(bool busy);
    // Shown straight back from the error panel, a tab is as the user left it: what was typed
    // stays to be corrected or saved again after a failed or refused save.
    bool backFromError() const;
    AccountOwner& main() { return main_; }
    // The radio buttons' fields, bound to 1048 and 1049.
    int zupTab_ = 0;
    int personalTab_ = 0;

private:
    AccountOwner& main_;
};

// "zup" (template 181): e-mail address, mobile number with its country, follow when away.
class SetupZupTab : public SetupTab {
    Q_OBJECT
public:
    static constexpr int templateId = 181;
    static constexpr int countryId = 1002;
    static constexpr int mobileId = 1003;
    static constexpr int mailId = 1004;
    static constexpr int dialCodeId = 1005;
    static constexpr int followId = 1047;

    SetupZupTab(AccountOwner& main, QWidget* parent);

    QComboBox* countryList() const;
    QComboBox* followList() const;

    void showPanel(bool show) override;
    void refresh() override;

protected:
    void command(std::intptr_t wParam) override;

private:
    void readForm();
    void writeForm();
    void selectFollowTime();
    void countryChosen();
    void save();

    String mail_, dialCode_, mobile_;
};

// "personal" (template 182): name, password change, auto login and the message sound.
class SetupPersonalTab : public SetupTab {
    Q_OBJECT
public:
    static constexpr int templateId = 182;
    static constexpr int nameId = 1001;
    static constexpr int passwordId = 1041;
    static constexpr int newPasswordId = 1042;
    static constexpr int verifyPasswordId = 1043;
    static constexpr int soundId = 1044;
    static constexpr int autoLoginId = 1045;

    SetupPersonalTab(AccountOwner& main, QWidget* parent);

    void showPanel(bool show) override;
    void refresh() override;

protected:
    void command(std::intptr_t wParam) override;

private:
    void readForm();
    // False, with the mismatch shown, when the new password and its verification differ.
    bool verified();
    void save();
    void soundClicked();

    String givenName_, password_, newPassword_, verifyPassword_;
    int autoLogin_ = 0;
    int sound_ = 0;
};
