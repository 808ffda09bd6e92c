/*
 * Changes a request button's caption and busy state together. A BusyButton handles the state
 * itself, any other widget is merely disabled while busy, and null is ignored.
 */
#include "account/BusyCaption.h"

#include "shell/BusyButton.h"
#include "shell/Controls.h"

void setBusyCaption(QWidget* button, const char* caption, bool busy) {
    if (!button)
        return;
    const QString text = QString::fromUtf8(caption);
    auto* busyButton = qobject_cast<BusyButton*>(button);
    if (!busyButton) {
        setControlText(button, text);
        button->setEnabled(!busy);
        return;
    }
    busyButton->setCaption(text);
    if (busy)
        busyButton->setBusy();
    else
        busyButton->clearBusy();
}
