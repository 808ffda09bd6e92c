/*
 * Turns a template number into a newly allocated panel of the matching class, and hands numbers it
 * has no case for to the message windows, whose answer is returned as it is, null included.
 */
#include "messaging/MessagingPanels.h"

#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/ComposePanel.h"
#include "messaging/ContactEditorPanel.h"
#include "messaging/ContactsPanel.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "messaging/RecipientPicker.h"
#include "net/RequestWorker.h"
#include "shell/Frame.h"

Panel* createMessagingPanel(MessagingOwner& main, int templateId, int containerMode,
                            QWidget* parent) {
    switch (templateId) {
    case 115:
    // Four templates share one class, so the number is passed on to it; the two contacts classes
    // carry their own template number and take none.
    case 118:
    case 180:
    case 183:
        return new ComposePanel(main, templateId, containerMode, parent);
    case 138:
        return new RecipientPicker(main, templateId, containerMode, parent);
    case ContactsPanel::templateId:
        return new ContactsPanel(main, containerMode, parent);
    case ContactEditorPanel::templateId:
        return new ContactEditorPanel(main, containerMode, parent);
    default:
        return main.messageWindows().createPanel(templateId, parent);
    }
}
