#pragma once

class AccountOwner;
class Panel;
class QWidget;

// The account panel made from a template (registration, PIN, the setup tabs, packages,
// payment); null for a template that is none of them.
Panel* createAccountPanel(AccountOwner& main, int templateId, QWidget* parent);
