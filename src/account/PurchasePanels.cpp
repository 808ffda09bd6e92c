/*
 * Creates the panel whose own templateId matches the requested one, so that callers need not
 * include either panel class.
 */
#include "account/PurchasePanels.h"

#include "account/PackagesPanel.h"
#include "account/PaymentPanel.h"

Panel* createPurchasePanel(PurchaseOwner& main, int templateId, QWidget* parent) {
    switch (templateId) {
    case PackagesPanel::templateId:
        return new PackagesPanel(main, parent);
    case PaymentPanel::templateId:
        return new PaymentPanel(main, parent);
    default:
        return nullptr;
    }
}
