#pragma once

#include "core/String.h"
#include "shell/Panel.h"

class BusyButton;
class DynEdit;
class MessagingOwner;

// The message edit with its "sms" button (templates 115 large and 118 power), and the twins
// that are never shown and only fit the font (183 for 115, 180 for 118).
class ComposePanel : public Panel {
    Q_OBJECT
public:
    static constexpr int editId = 1007;
    static constexpr int buttonId = 1032;
    static constexpr unsigned captionTimer = 3;
    static constexpr int captionPeriodMs = 500;
    // The place of the account status label in the panel menu.
    static constexpr int statusLabelItem = 9;

    ComposePanel(MessagingOwner& main, int templateId, int containerMode, QWidget* parent);

    bool isPowerFamily() const { return power_; }
    bool isFittingTwin() const { return fittingOnly_; }
    bool numberDetected() const { return numberDetected_; }
    DynEdit* edit() const { return edit_; }
    BusyButton* button() const { return button_; }

    void showPanel(bool show) override;
    void refresh() override;
    // Grows or shrinks the power panel by one level at a time until its text fits; returns the
    // size level reached. The main window's level is not changed.
    int growToFit(int size);
    // Characters the message edit accepts.
    int messageLimit() const;
    // The account status label for the account as it is now.
    void refreshStatusLabel();

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;
    void onTimer(unsigned id) override;

private:
    void textChanged();
    void detectNumber();
    void smsPressed();
    void showNormalCaption();
    void setCaption(const QString& caption);
    void buildMenu();

    MessagingOwner& main_;
    bool power_;
    bool fittingOnly_;
    bool numberDetected_ = false;
    // The compose text the number flag was found for.
    String flaggedText_;
    DynEdit* edit_;
    BusyButton* button_;
};
