/*
 * Makes the account panel for a dialog template by matching the number against the templateId
 * constant of each panel class. Two classes with the same number would not compile, since case
 * labels must differ. An unmatched number gives null, so the result has to be checked before use.
 */
#include "account/AccountPanels.h"

#include "account/PackagesPanel.h"
#include "account/PaymentPanel.h"
#include "account/PinPanel.h"
#include "account/RegistrationPanel.h"
#include "account/SetupTabs.h"

Panel* createAccountPanel(AccountOwner& main, int templateId, QWidget* parent) {
    switch (templateId) {
    case RegistrationPanel::templateId:
        return new RegistrationPanel(main, parent);
    case PinPanel::templateId:
        return new PinPanel(main, parent);
    case SetupZupTab::templateId:
        return new SetupZupTab(main, parent);
    case SetupPersonalTab::templateId:
        return new SetupPersonalTab(main, parent);
    case PackagesPanel::templateId:
        return new PackagesPanel(main, parent);
    case PaymentPanel::templateId:
        return new PaymentPanel(main, parent);
    default:
        return nullptr;
    }
}
