/*
 * Keeps named values, named files and broadcasts in three tables of one database. Lookups run
 * inside db_.read and changes inside db_.transaction. An account's branding shares the settings
 * table under a prefixed name, so branding is two lookups: the account's name first, then the
 * plain one.
 */
#include "SettingsStore.h"

std::string SettingsStore::get(const std::string& name, const std::string& fallback) {
    std::string value;
    db_.read(
        [&] { value = db_.text(fallback, "SELECT value FROM settings WHERE name = ?1", name); });
    return value;
}

// Unlike get, this tells a missing row (no value) from a stored empty text.
std::optional<std::string> SettingsStore::find(const std::string& name) {
    std::optional<std::string> value;
    db_.read([&] {
        auto s = db_.query("SELECT value FROM settings WHERE name = ?1", name);
        if (s.step())
            value = s.text(0);
    });
    return value;
}

namespace {

// Account 7 and "appName" give "account.7.appName", which cannot collide with the plain
// service-wide name.
std::string accountKey(int64_t accountId, const std::string& name) {
    return "account." + std::to_string(accountId) + "." + name;
}

} // namespace

// An account's own value wins even when it is empty; the fallback is used only if the service has
// no value either.
std::string SettingsStore::branding(int64_t accountId, const std::string& name,
                                    const std::string& fallback) {
    if (auto own = find(accountKey(accountId, name)))
        return *own;
    return get(name, fallback);
}

void SettingsStore::setBranding(std::optional<int64_t> accountId, const std::string& name,
                                const std::string& value) {
    set(accountId ? accountKey(*accountId, name) : name, value);
}

void SettingsStore::set(const std::string& name, const std::string& value) {
    db_.transaction([&] {
        db_.run("INSERT INTO settings (name, value) VALUES (?1, ?2) "
                "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                name, value);
    });
}

std::optional<std::string> SettingsStore::file(const std::string& name) {
    std::optional<std::string> bytes;
    db_.read([&] {
        auto s = db_.query("SELECT bytes FROM files WHERE name = ?1", name);
        if (s.step())
            bytes = s.text(0);
    });
    return bytes;
}

// The bytes are bound apart from the name so that they are stored as a blob. The statement runs
// only when stepped.
void SettingsStore::putFile(const std::string& name, const std::string& bytes) {
    db_.transaction([&] {
        auto s = db_.query("INSERT INTO files (name, bytes) VALUES (?1, ?2) "
                           "ON CONFLICT(name) DO UPDATE SET bytes = excluded.bytes",
                           name);
        s.bindBlob(2, bytes);
        while (s.step()) {
        }
    });
}

void SettingsStore::postBroadcast(const std::string& mdt, const std::string& text) {
    db_.transaction(
        [&] { db_.run("INSERT INTO broadcasts (mdt, text) VALUES (?1, ?2)", mdt, text); });
}

// Looks at the last posted row alone, so older broadcasts a client missed are not returned. The
// comparison is by text, where "10" sorts before "9": mdt values need a fixed width to compare in
// time order. An empty lastSeen is older than any non-empty mdt.
std::optional<Broadcast> SettingsStore::broadcastAfter(const std::string& lastSeen) {
    std::optional<Broadcast> found;
    db_.read([&] {
        auto s = db_.query("SELECT mdt, text FROM broadcasts ORDER BY id DESC LIMIT 1");
        if (s.step() && s.text(0) > lastSeen)
            found = Broadcast{s.text(0), s.text(1)};
    });
    return found;
}
