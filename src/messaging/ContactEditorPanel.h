#pragma once

#include "core/String.h"
#include "shell/Panel.h"

class MessagingOwner;
class QComboBox;

// The editor's record, field by field bound to its controls (capacities include the
// terminator, as the fields of the service's forms do).
struct ContactForm {
    String ctGUID;      // 50, no control
    String displayName; // 50
    String country;     // 60, "name (code)"
    String dialCode;    // 10, "+" and the code
    String mobile;      // 21, without the code
    String mail;        // 50

    void clear() { *this = ContactForm(); }
};

// A new contact or an existing one (template 130); its save goes through the contacts panel.
class ContactEditorPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 130;
    static constexpr int saveId = 1000;
    static constexpr int nameId = 1001;
    static constexpr int countryId = 1002;
    static constexpr int mobileId = 1003;
    static constexpr int mailId = 1004;
    static constexpr int dialCodeId = 1005;

    ContactEditorPanel(MessagingOwner& main, int containerMode, QWidget* parent);

    // Empty texts stand for absent values (a new contact).
    void openContact(const String& ctGUID, const String& displayName, const String& mail,
                     const String& msisdn);
    const ContactForm& form() const { return form_; }
    QComboBox* countryList() const;

protected:
    void command(std::intptr_t wParam) override;

private:
    void readForm();
    void writeForm();
    void selectCountryText(const String& text);
    void countryChosen();
    void save();
    void setSaveButton(const char* caption, bool enabled);

    MessagingOwner& main_;
    ContactForm form_;
};
