#include "Schema.h"

const std::vector<ColumnUpgrade>& columnUpgrades() {
    // Columns added after a database could already exist.
    static const std::vector<ColumnUpgrade> upgrades = {
        {"contacts", "erased", "INTEGER NOT NULL DEFAULT 0"},
        {"sessions", "last_seen_ms", "INTEGER NOT NULL DEFAULT 0"},
        {"requests", "scheme", "TEXT NOT NULL DEFAULT ''"},
    };
    return upgrades;
}

const char* schemaSql() {
    return R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    cn TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    given_name TEXT NOT NULL DEFAULT '',
    mail TEXT NOT NULL DEFAULT '',
    msisdn TEXT NOT NULL DEFAULT '',
    dial_code TEXT NOT NULL DEFAULT '',
    status INTEGER NOT NULL DEFAULT 0,
    credits INTEGER NOT NULL DEFAULT 0,
    sub_expires_at INTEGER NOT NULL DEFAULT 0,
    can_pay INTEGER NOT NULL DEFAULT -1,
    follow_seconds INTEGER NOT NULL DEFAULT 300,
    sound INTEGER NOT NULL DEFAULT 1,
    colour TEXT NOT NULL DEFAULT '',
    s0 TEXT NOT NULL DEFAULT '',
    s1 TEXT NOT NULL DEFAULT '',
    akey_hash TEXT,
    pin TEXT NOT NULL DEFAULT '',
    pin_failures INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
    key_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_ms INTEGER NOT NULL,
    last_poll_ms INTEGER NOT NULL,
    last_seen_ms INTEGER NOT NULL DEFAULT 0,
    state TEXT NOT NULL DEFAULT 'open'
);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id);
CREATE INDEX IF NOT EXISTS accounts_msisdn ON accounts(msisdn);
CREATE TABLE IF NOT EXISTS contacts (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    guid TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    msisdn TEXT NOT NULL,
    mail TEXT NOT NULL DEFAULT '',
    erased INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS contacts_account ON contacts(account_id);
CREATE TABLE IF NOT EXISTS sent (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    body TEXT NOT NULL,
    sci TEXT NOT NULL DEFAULT '',
    mdt TEXT NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS recipients (
    id INTEGER PRIMARY KEY,
    sent_id INTEGER NOT NULL REFERENCES sent(id) ON DELETE CASCADE,
    msisdn TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    msg_id TEXT NOT NULL UNIQUE,
    status INTEGER NOT NULL DEFAULT -2,
    status_text TEXT NOT NULL DEFAULT 'pending',
    status_date TEXT NOT NULL DEFAULT '',
    err_short TEXT NOT NULL DEFAULT '',
    device TEXT NOT NULL DEFAULT '',
    outcome INTEGER NOT NULL DEFAULT 0,
    report_due_ms INTEGER NOT NULL,
    report_waiting INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS recipients_due ON recipients(status, report_due_ms);
CREATE INDEX IF NOT EXISTS recipients_sent ON recipients(sent_id);
CREATE INDEX IF NOT EXISTS recipients_waiting ON recipients(id) WHERE report_waiting = 1;
CREATE INDEX IF NOT EXISTS sent_account_mdt ON sent(account_id, mdt);
CREATE TABLE IF NOT EXISTS inbox (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    sender TEXT NOT NULL,
    body TEXT NOT NULL,
    sci TEXT NOT NULL DEFAULT '',
    mdt TEXT NOT NULL,
    msg_id TEXT NOT NULL UNIQUE,
    read INTEGER NOT NULL DEFAULT 0,
    mo_waiting INTEGER NOT NULL DEFAULT 1,
    forwarded INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS inbox_account_mdt ON inbox(account_id, mdt);
CREATE INDEX IF NOT EXISTS inbox_waiting ON inbox(account_id) WHERE mo_waiting = 1;
CREATE TABLE IF NOT EXISTS broadcasts (
    id INTEGER PRIMARY KEY,
    mdt TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS packages (
    ord INTEGER PRIMARY KEY CHECK (ord BETWEEN 1 AND 4),
    code TEXT NOT NULL UNIQUE,
    amount TEXT NOT NULL,
    currency TEXT NOT NULL,
    description TEXT NOT NULL,
    credits INTEGER NOT NULL,
    seconds INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS transactions (
    key_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    package_code TEXT NOT NULL,
    state TEXT NOT NULL DEFAULT 'new',
    card_last4 TEXT NOT NULL DEFAULT '',
    fail_status INTEGER NOT NULL DEFAULT 0,
    confirmed_ms INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS files (
    name TEXT PRIMARY KEY,
    bytes BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS faults (
    page TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    millis INTEGER NOT NULL DEFAULT 0,
    remaining INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS notices (
    id INTEGER PRIMARY KEY,
    cn TEXT NOT NULL,
    kind TEXT NOT NULL,
    text TEXT NOT NULL,
    mdt TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS requests (
    id INTEGER PRIMARY KEY,
    mdt TEXT NOT NULL,
    method TEXT NOT NULL,
    page TEXT NOT NULL,
    fields TEXT NOT NULL,
    scheme TEXT NOT NULL DEFAULT ''
);
)sql";
}
