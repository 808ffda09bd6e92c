#pragma once

class MessagingOwner;
class Panel;
class QWidget;

// The messaging panel made from a template (compose, pickers, contacts, contact editor);
// null for a template that is none of them.
Panel* createMessagingPanel(MessagingOwner& main, int templateId, int containerMode,
                            QWidget* parent);
