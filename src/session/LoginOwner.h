#pragma once

#include "core/AnswerHost.h"

class ErrorPanel;
class Frame;
class SettingsStore;
struct RequestContext;

// What the login panel needs of the main window that owns it, besides what the common answer
// processing changes.
class LoginOwner : public AnswerHost {
public:
    // The frame the panel belongs to: display mode, session state, posted messages.
    virtual Frame& frame() = 0;
    virtual ErrorPanel* errorPanel() = 0;
    virtual SettingsStore& settings() = 0;
    virtual RequestContext& requestContext() = 0;
    virtual bool setStatusText(const String& text) = 0;
    // Shows the status of the present state; delta counts requests started (+1) or ended (-1).
    virtual void updateStatus(int delta) = 0;
};
