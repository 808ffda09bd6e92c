#include "messaging/ComposePanel.h"

#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/AccountStatusLabel.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "messaging/RecipientNames.h"
#include "messaging/TypedNumber.h"
#include "net/RequestWorker.h"
#include "shell/BusyButton.h"
#include "shell/CharacterLimit.h"
#include "shell/Control.h"
#include "shell/DynEdit.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <algorithm>

ComposePanel::ComposePanel(MessagingOwner& main, int templateId, int containerMode, QWidget* parent)
    : Panel(main.frame(), templateId, containerMode, parent), main_(main),
      power_(templateId == 118 || templateId == 180),
      fittingOnly_(templateId == 183 || templateId == 180),
      edit_(qobject_cast<DynEdit*>(control(editId))),
      button_(qobject_cast<BusyButton*>(control(buttonId))) {
    controlMap().text(editId, &main_.composeBuffer(), MessagingOwner::composeCapacity);
    nameControl(editId, QStringLiteral("message"));
    if (!fittingOnly_)
        buildMenu();
}

void ComposePanel::buildMenu() {
    // refreshStatusLabel() finds the trial entry by position: counted from 0, gaps and rules
    // included, it is item 9. An entry added or removed above it means changing statusLabelItem
    // too.
    menu() = {
        MenuItem::command("new", CMD_NEW_MESSAGE),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("mobiles", MSG_SHOW_PANEL, power_ ? 138 : 129),
        MenuItem::post("messages", MSG_SHOW_PANEL, 142),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post(":: trial 23h59", MSG_SHOW_PANEL, 174),
        MenuItem::post("setup", MSG_SHOW_PANEL, 181),
        MenuItem::post("help...", MSG_HELP),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("about", MSG_SHOW_PANEL, 132),
    };
}

void ComposePanel::showPanel(bool show) {
    if (!show) {
        killTimer(captionTimer);
        Panel::showPanel(false);
        return;
    }
    // Read before the base call shows the panel; afterwards the old state is gone. Focus is taken
    // only on a change from hidden to shown.
    const bool wasHidden = !isShown();
    Panel::showPanel(true);
    if (power_) {
        const int size = main_.frame().powerComposeSize();
        const int fitted = growToFit(size);
        // The frame keeps the size level, so a level that changed is handed back and a layout
        // posted; an unchanged one causes no further layout.
        if (fitted != size) {
            main_.frame().setPowerComposeSize(fitted);
            main_.frame().post(MSG_LAYOUT, 0, 0);
        }
    }
    if (edit_) {
        if (wasHidden)
            edit_->setFocus();
        edit_->setTextLimit(messageLimit());
        edit_->moveCursor(QTextCursor::End);
    }
    setTimer(captionTimer, captionPeriodMs);
}

int ComposePanel::messageLimit() const {
    // The compose text holds at most composeCapacity - 1 characters, whatever the service
    // allows.
    return std::min(main_.session().maxMessageLength, MessagingOwner::composeCapacity - 1);
}

// A negative result of fit() means too little room, and the panel then grows, up to level 2. More
// than 2 to spare gives back one level, at most one per call, while 1 or 2 to spare changes
// nothing. Level 0 with -1, then 1 at level 1, returns 1; level 2 with 4 to spare returns 1.
int ComposePanel::growToFit(int size) {
    if (!edit_)
        return size;
    resizeToLevel(size, false);
    int spare = edit_->fit();
    while (spare < 0 && size < 2) {
        resizeToLevel(++size, false);
        spare = edit_->fit();
    }
    if (spare > 2 && size > 0) {
        resizeToLevel(--size, false);
        edit_->fit();
    }
    return size;
}

void ComposePanel::refreshStatusLabel() {
    // The fitting twins never build a menu, so the index would run past the end of theirs.
    if (menu().size() <= statusLabelItem)
        return;
    const ProfileRecord& profile = main_.session().profile;
    const auto label =
        accountStatusLabel(profile.subExpiry.str(), profile.credits.str(), profile.status.str());
    MenuItem& item = menu()[statusLabelItem];
    if (label && !(item.text == *label)) {
        item.text = *label;
        item.changed = true;
    }
}

std::intptr_t ComposePanel::onMessage(unsigned message, std::intptr_t wParam,
                                      std::intptr_t lParam) {
    switch (message) {
    case MSG_REFRESH_LABELS:
        refreshStatusLabel();
        return 0;
    case MSG_SEND_STARTED:
        if (button_) {
            button_->setCaption("sending");
            button_->setBusy();
        }
        return 0;
    case MSG_SEND_FINISHED:
        if (button_) {
            button_->clearBusy();
            button_->setCaption("sms");
        }
        return 0;
    case MSG_SHOW_PANEL:
        // A panel chosen from the menu: no card details stay behind in the payment form.
        main_.resetPayment();
        return Panel::onMessage(message, wParam, lParam);
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

void ComposePanel::command(std::intptr_t wParam) {
    if (fittingOnly_)
        return;
    // Compared as a whole, before wParam is split into a control id and a notification code.
    if (wParam == CMD_NEW_MESSAGE) {
        main_.frame().postCommand(CMD_NEW_MESSAGE);
        return;
    }
    const int id = controlIdOf(wParam);
    if (id == editId && notificationOf(wParam) == NOTIFY_CHANGE)
        textChanged();
    else if (id == buttonId && notificationOf(wParam) == NOTIFY_CLICKED)
        smsPressed();
}

void ComposePanel::textChanged() {
    // Must come first: the empty tests and detectNumber() below read the buffer, not the edit.
    controlMap().store(this);
    main_.frame().post(MSG_COMPOSE_CHANGED, 0, 0);
    const String& text = main_.composeBuffer();
    if (text.isEmpty())
        main_.setProductNameStatus();
    // Counted against what the edit accepts, so "1" left means one more character goes in.
    const int left = messageLimit() - characterCount(edit_->text());
    // With a limit of 160 and 159 characters typed the button shows "1". The next caption tick
    // replaces it.
    setCaption(QString::number(left));
    setTimer(captionTimer, captionPeriodMs);
    if (text.isEmpty()) {
        main_.frame().setPowerComposeSize(0);
        main_.frame().post(MSG_LAYOUT, 0, 0);
    }
    detectNumber();
}

void ComposePanel::refresh() {
    Panel::refresh();
    // A text set by code (reply, forward) sends no change notification; the flag of the text
    // before must not cut its first word.
    if (!fittingOnly_ && main_.composeBuffer() != flaggedText_)
        detectNumber();
}

// Remembers the text it examined, so refresh() can tell a text set by code from one already
// checked. A number found here replaces all recipients chosen before; without one they stay as
// they are.
void ComposePanel::detectNumber() {
    flaggedText_ = main_.composeBuffer();
    const String number = typedNumberOf(flaggedText_);
    numberDetected_ = !number.isEmpty();
    if (numberDetected_) {
        main_.recipients().clear();
        main_.recipients().appendNumber(number.view());
    }
}

void ComposePanel::smsPressed() {
    controlMap().store(this);
    if (main_.session().profile.credits == "0") {
        main_.frame().post(MSG_SHOW_PANEL, 174, 0);
        return;
    }
    // Cuts the text up to its first space, as the number is already a recipient. Without a space
    // the cut starts at 0 and the whole text stays. Clearing the flag keeps a second press from
    // cutting another word.
    if (numberDetected_) {
        String& text = main_.composeBuffer();
        text = text.mid(std::max(text.findChar(' '), 0));
        numberDetected_ = false;
    }
    main_.frame().post(MSG_SEND, 0, 0);
}

void ComposePanel::onTimer(unsigned id) {
    if (id == captionTimer)
        showNormalCaption();
    else
        Panel::onTimer(id);
}

void ComposePanel::showNormalCaption() {
    // The busy caption stays while a send is running.
    if (!button_ || !button_->isEnabled() || QWidget::mouseGrabber() == this)
        return;
    // Recipients take precedence over hovering: "to..." appears only while the list is empty, and
    // a name only for exactly one recipient.
    const RecipientList& recipients = main_.recipients();
    QString caption = "sms";
    if (recipients.count() >= 2)
        caption = "(...)";
    else if (recipients.count() == 1)
        caption = "(" +
                  QString::fromUtf8(
                      nameByNumberTail(main_.contactsRoot(), *recipients.entries().first(), true)
                          .text()) +
                  ")";
    else if (button_->hovered())
        caption = "to...";
    setCaption(caption);
}

void ComposePanel::setCaption(const QString& caption) {
    if (button_ && button_->caption() != caption)
        button_->setCaption(caption);
}
