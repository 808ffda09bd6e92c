/*
 * Reads and writes the user's settings under one subkey of the settings file. Each call opens its
 * own SettingsKey, where a result of 0 means success, so nothing stays open between calls. The
 * auto-login key alone passes through DataProtection on its way in and out.
 */
#include "session/SettingsStore.h"

#include "window/SettingsKey.h"

namespace {

const QString kSubkey = "v2.0";

} // namespace

SettingsStore::SettingsStore()
    : SettingsStore(SettingsKey::fileFor("norvane", "pelmix"), DataProtection::defaultKeyFile()) {}

SettingsStore::SettingsStore(QString file, std::string keyFile)
    : file_(std::move(file)), protection_(std::move(keyFile)) {}

// keyExists turns true once the subkey opens, even if neither value can be read; the caller can
// thus tell a first run from missing values.
SettingsStore::StartValues SettingsStore::readAtStart() const {
    StartValues values;
    SettingsKey key;
    if (key.open(file_, kSubkey) != 0)
        return values;
    values.keyExists = true;
    std::string text;
    if (key.query("lastUser", text, kValueSize) == 0)
        values.lastUser = String(text);
    if (key.query("lbcmdt", text, kValueSize) == 0)
        values.lastBroadcastTime = String(text);
    return values;
}

std::optional<String> SettingsStore::autoLoginKey() const {
    SettingsKey key;
    std::string text;
    std::string sealed;
    // The name is queried only as a condition: a key without a last user is of no use and counts
    // as missing.
    if (key.open(file_, kSubkey) != 0 || key.query("lastUser", text, kValueSize) != 0 ||
        key.query("akey", sealed, kValueSize) != 0)
        return std::nullopt;
    if (std::optional<std::string> akey = protection_.unprotect(sealed))
        return String(*akey);
    return std::nullopt;
}

std::optional<String> SettingsStore::lastMode() const {
    SettingsKey key;
    std::string text;
    if (key.open(file_, kSubkey) != 0 || key.query("lastMode", text, kValueSize) != 0)
        return std::nullopt;
    return String(text);
}

bool SettingsStore::notificationsOn() const {
    SettingsKey key;
    std::string text;
    if (key.open(file_, kSubkey) != 0 || key.query("notifications", text, kValueSize) != 0)
        return true;
    // Only "0" switches them off; a missing value or any other text leaves them on.
    return text != "0";
}

void SettingsStore::setNotificationsOn(bool on) {
    write("notifications", on ? "1" : "0");
}

void SettingsStore::write(const char* name, const String& text) {
    SettingsKey key;
    // Creates the subkey only when it cannot be opened, as on the first write.
    if (key.open(file_, kSubkey) != 0 && key.create(file_, kSubkey) != 0)
        return;
    key.setString(name, text.str());
}

void SettingsStore::setLastUser(const String& cn) {
    write("lastUser", cn);
}

void SettingsStore::setLastMode(const String& mode) {
    write("lastMode", mode);
}

void SettingsStore::setLastBroadcastTime(const String& mdt) {
    write("lbcmdt", mdt);
}

void SettingsStore::setAutoLoginKey(const String& akey) {
    SettingsKey key;
    if (key.open(file_, kSubkey) != 0 && key.create(file_, kSubkey) != 0)
        return;
    // Without a usable protection key nothing is stored: the key is never kept in clear.
    if (std::optional<std::string> sealed = protection_.protect(akey.view()))
        key.setBytes("akey", *sealed);
    else
        key.deleteValue("akey");
}

void SettingsStore::forgetAutoLoginKey() {
    SettingsKey key;
    if (key.open(file_, kSubkey) != 0 && key.create(file_, kSubkey) != 0)
        return;
    key.deleteValue("akey");
}
