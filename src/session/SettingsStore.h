#pragma once

#include "core/String.h"
#include "platform/DataProtection.h"

#include <QString>

#include <optional>

// The values kept between runs: the last login name, the protected auto-login key, the last
// display mode, the time of the last broadcast notice and whether the desktop is told of new
// messages. Failures are silent: a value
// that cannot be read counts as missing and a write that fails is dropped.
class SettingsStore {
public:
    static constexpr std::size_t kValueSize = 260;

    // The settings file and the key file of the current user.
    SettingsStore();
    SettingsStore(QString file, std::string keyFile);

    const QString& file() const { return file_; }

    struct StartValues {
        bool keyExists = false;
        std::optional<String> lastUser;
        String lastBroadcastTime;
    };
    // What the start reads; nothing when the settings were never written.
    StartValues readAtStart() const;
    // The stored auto-login key, read only with a last login name; none when it does not
    // unprotect. Read once the protection key is settled.
    std::optional<String> autoLoginKey() const;
    // None when it cannot be read.
    std::optional<String> lastMode() const;
    // Desktop notifications of new messages; on until switched off.
    bool notificationsOn() const;
    void setNotificationsOn(bool on);

    void setLastUser(const String& cn);
    void setLastMode(const String& mode);
    void setLastBroadcastTime(const String& mdt);
    // The key is stored protected for the user, never as its text.
    void setAutoLoginKey(const String& akey);
    void forgetAutoLoginKey();

private:
    void write(const char* name, const String& text);

    QString file_;
    DataProtection protection_;
};
