#pragma once

#include "shell/Panel.h"

class MessagingOwner;
class SkinList;
class XmlNode;

// The contact list to choose recipients from (template 138 in power mode; the contacts panel
// builds on it in large mode). Each row carries its Contact; the Contacts' Selected marks keep
// the choice while the list is filled again.
class RecipientPicker : public Panel {
    Q_OBJECT
public:
    static constexpr int listId = 1001;
    static constexpr int buttonId = 1022;

    RecipientPicker(MessagingOwner& main, int templateId, int containerMode, QWidget* parent);

    SkinList* list() const { return list_; }
    bool selectedOnly() const { return selectedOnly_; }
    // The Contact a row carries.
    XmlNode* contactAt(int row) const;

    void showPanel(bool show) override;
    void refresh() override;
    // Empties the list and adds every contact (only the selected ones in selected-only mode).
    void fill();
    // Every Contact's Selected mark from the rows; true when some row is selected.
    bool storeSelection();
    // Selects or deselects every row.
    void selectAll(bool selected);
    // "back", "sms" or "send" as the selection and the compose text say.
    void updateButtonCaption();
    void setSelectedOnly(bool on) { selectedOnly_ = on; }

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;

    MessagingOwner& main() { return main_; }
    void setButtonCaption(const QString& caption);

private:
    void buttonPressed();

    MessagingOwner& main_;
    SkinList* list_;
    bool selectedOnly_ = false;
};
