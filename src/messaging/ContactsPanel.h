#pragma once

#include "messaging/RecipientPicker.h"
#include "net/RequestWorker.h"

class ContactEditorPanel;

// The user's contacts ("mobiles", template 129): the recipient picker of large mode, and the
// list's load, add, erase and update through contacts.asp on the panel's own worker.
class ContactsPanel : public RecipientPicker {
    Q_OBJECT
public:
    static constexpr int templateId = 129;
    enum Kind { ListKind = 10, AddKind = 11, EraseKind = 12, UpdateKind = 13 };

    ContactsPanel(MessagingOwner& main, int containerMode, QWidget* parent);

    RequestWorker& worker() { return worker_; }
    bool busy() const { return worker_.busy(); }

    // Each does nothing while the panel is busy.
    void loadContacts();
    void addContact(const String& displayName, const String& mail, const String& number);
    void updateContact(const String& ctGUID, const String& displayName, const String& mail,
                       const String& number);
    void eraseSelected();

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;

private:
    void startRequest(Kind kind, const String& body);
    void answerArrived();
    void listArrived(String& text);
    void addArrived(String& text);
    void eraseArrived(String& text);
    void updateArrived(String& text);
    void editSelected();
    void openEditor(const XmlNode* contact);
    void showContextMenu();
    // Fills every contact list again, so that no row keeps a Contact that has gone.
    void contactsChanged();
    String sessionFields();

    RequestWorker worker_;
};
