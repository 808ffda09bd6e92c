#pragma once

#include "core/String.h"

class AccountOwner;
class XmlNode;

// The setup's saves on the main window's profile worker: the "zup" tab's follow time, e-mail
// address and number, and the "personal" tab's name, password, sound and auto login.
class ProfileSaver {
public:
    static constexpr int kSaveKind = 13;

    explicit ProfileSaver(AccountOwner& main) : main_(main) {}

    // Each does nothing while a save runs.
    void saveFollow();
    void savePersonal();
    // The answer, once the main window's common handling is through with it; accepted when the
    // service took the save.
    void answered(bool accepted);

private:
    void start(const String& body, bool secure);

    AccountOwner& main_;
    // The new password the running save carries; it becomes the live one only when accepted.
    String sentPassword_;
};
