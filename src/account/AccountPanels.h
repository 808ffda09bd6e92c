#pragma once

class AccountOwner;
class Panel;
class QWidget;

// The main window's error panel, which every failure is shown on.
inline constexpr int kErrorPanelId = 136;

// The account panel made from a template (registration, PIN, the setup tabs, packages,
// payment); null for a template that is none of them.
Panel* createAccountPanel(AccountOwner& main, int templateId, QWidget* parent);
