#pragma once

class Panel;
class PurchaseOwner;
class QWidget;

// The packages or payment panel made from its template; null for any other template.
Panel* createPurchasePanel(PurchaseOwner& main, int templateId, QWidget* parent);
