/*
 * Reads and changes accounts, their login sessions and their secrets in the database. Lookups
 * share one SELECT and one row reader, and hand out an Account that is a snapshot: later writes do
 * not reach it. Session and auto-login keys are returned once in plain form and looked up by
 * digest afterwards, while passwords and PINs are kept as hashes. A session row starts open, and
 * checkSession refreshes it or moves it to ended; the polling time is kept apart and decides only
 * whether an account is online.
 */
#include "AccountStore.h"

#include "Clock.h"
#include "Secrets.h"

#include <ctime>
#include <set>
#include <stdexcept>
#include <strings.h>

namespace {

// readAccount reads these columns by position, so both must change together. The caller's
// condition is appended after WHERE. Of the auto-login key only its presence is selected, never
// the digest.
const char* const selectColumns =
    "SELECT id, cn, given_name, mail, msisdn, dial_code, status, credits, sub_expires_at, "
    "can_pay, follow_seconds, sound, colour, s0, s1, akey_hash IS NOT NULL, pin, pin_failures "
    "FROM accounts WHERE ";

// The numbers are positions in selectColumns, counted from 0: 15 is the "akey_hash IS NOT NULL"
// test. A column inserted in the middle shifts each one after it.
Account readAccount(const Statement& s) {
    Account a;
    a.id = s.integer(0);
    a.cn = s.text(1);
    a.givenName = s.text(2);
    a.mail = s.text(3);
    a.msisdn = s.text(4);
    a.dialCode = s.text(5);
    a.status = static_cast<int>(s.integer(6));
    a.credits = s.integer(7);
    a.subExpiresAt = s.integer(8);
    a.canPay = static_cast<int>(s.integer(9));
    a.followSeconds = static_cast<int>(s.integer(10));
    a.sound = static_cast<int>(s.integer(11));
    a.colour = s.text(12);
    a.s0 = s.text(13);
    a.s1 = s.text(14);
    a.autoLogin = s.integer(15) != 0;
    a.pin = s.text(16);
    a.pinFailures = static_cast<int>(s.integer(17));
    return a;
}

// Columns that setText and setInteger may touch.
const std::set<std::string> writableColumns = {
    "given_name", "mail",           "msisdn", "dial_code", "status", "credits", "sub_expires_at",
    "can_pay",    "follow_seconds", "sound",  "colour",    "s0",     "s1",      "pin_failures"};

// A column name cannot be bound as an SQL parameter, so it is joined into the text, and the set
// above limits what can get there. cn, password_hash, akey_hash and pin are not in it; the last
// three have methods of their own.
std::string updateSql(const char* column) {
    if (!writableColumns.count(column))
        throw std::logic_error("not a writable account column");
    return std::string("UPDATE accounts SET ") + column + " = ?1 WHERE id = ?2";
}

} // namespace

// The condition must use ?1 for the value. Only the first matching row is read, and no match gives
// an empty optional.
std::optional<Account> AccountStore::load(const char* where, const std::string& value) {
    std::optional<Account> found;
    db_.read([&] {
        auto s = db_.query((std::string(selectColumns) + where).c_str(), value);
        if (s.step())
            found = readAccount(s);
    });
    return found;
}

// NOCASE lets a login name match whatever the case of its ASCII letters.
std::optional<Account> AccountStore::byCn(const std::string& cn) {
    return load("cn = ?1 COLLATE NOCASE", cn);
}

std::optional<Account> AccountStore::byId(int64_t id) {
    return load("id = ?1", std::to_string(id));
}

std::optional<Account> AccountStore::byMsisdn(const std::string& msisdn) {
    // Without this, an empty number would find an account that is stored without one.
    if (msisdn.empty())
        return std::nullopt;
    return load("msisdn = ?1", msisdn);
}

int64_t AccountStore::create(const NewAccount& a) {
    // Hashing is done before the transaction starts, so the transaction covers just the insert and
    // the reading of its id.
    std::string hash = secrets::hashPassword(a.password);
    int64_t id = 0;
    db_.transaction([&] {
        db_.run("INSERT INTO accounts (cn, password_hash, given_name, mail, msisdn, dial_code, "
                "status, credits) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                a.cn, hash, a.givenName, a.mail, a.msisdn, a.dialCode, a.status, a.credits);
        // Must directly follow the insert, since another insert on the connection would replace
        // the id.
        id = db_.lastInsertId();
    });
    return id;
}

// Only the digest is stored, so the returned key cannot be read back later; a client that loses it
// has to open a new session.
std::string AccountStore::openSession(int64_t accountId) {
    std::string key = secrets::newKey();
    int64_t now = clock_text::nowMs();
    db_.transaction([&] {
        // Created, polled and seen all start at the same moment through ?3. The state is not named
        // here and comes from the column's default.
        db_.run("INSERT INTO sessions (key_hash, account_id, created_ms, last_poll_ms, "
                "last_seen_ms) VALUES (?1, ?2, ?3, ?3, ?3)",
                secrets::keyDigest(key), accountId, now);
    });
    return key;
}

// Finds the session by digest, then checks its owner, then its state. The result starts as ended
// without an account, so each early return below means a refusal.
SessionCheck AccountStore::checkSession(const std::string& cn, const std::string& skey) {
    SessionCheck check;
    if (skey.empty())
        return check;
    std::string digest = secrets::keyDigest(skey);
    int64_t now = clock_text::nowMs();
    db_.transaction([&] {
        auto s = db_.query(
            "SELECT account_id, state, last_seen_ms FROM sessions WHERE key_hash = ?1", digest);
        // Leaves only the lambda: the transaction finishes and check is returned as it stands.
        if (!s.step())
            return;
        int64_t accountId = s.integer(0);
        std::string state = s.text(1);
        // Exactly 30 minutes (1,800,000 ms) still counts as in use; one millisecond more is idle.
        bool idle = now - s.integer(2) > sessionIdleMs;
        auto account = byId(accountId);
        // A key counts only for the account it was issued to; the PIN panel names it by its mail.
        if (!account || (strcasecmp(account->cn.c_str(), cn.c_str()) != 0 &&
                         strcasecmp(account->mail.c_str(), cn.c_str()) != 0))
            return;
        // Set before the state is judged, so an ended or renew answer for the right owner still
        // carries the account.
        check.account = *account;
        if (state == "open" && !idle) {
            check.state = SessionCheck::State::valid;
            db_.run("UPDATE sessions SET last_seen_ms = ?1 WHERE key_hash = ?2", now, digest);
        } else if (state == "open" || state == "renew") {
            // Renew is reported once: the row becomes ended below, and the next request with this
            // key gets ended. An open session that arrives here is idle and keeps the default,
            // ended.
            if (state == "renew")
                check.state = SessionCheck::State::renew;
            db_.run("UPDATE sessions SET state = 'ended' WHERE key_hash = ?1", digest);
        }
    });
    return check;
}

// Touches the poll time that online reads, not last_seen_ms, so a poll noted here does not by
// itself keep the session from going idle.
void AccountStore::notePoll(const std::string& skey) {
    db_.transaction([&] {
        db_.run("UPDATE sessions SET last_poll_ms = ?1 WHERE key_hash = ?2", clock_text::nowMs(),
                secrets::keyDigest(skey));
    });
}

// The row stays in the table with its new state; an unknown key changes nothing.
void AccountStore::endSession(const std::string& skey) {
    db_.transaction([&] {
        db_.run("UPDATE sessions SET state = 'ended' WHERE key_hash = ?1",
                secrets::keyDigest(skey));
    });
}

// There is no filter on state, so sessions waiting to be renewed end as well.
void AccountStore::endOtherSessions(int64_t accountId, const std::string& keptSkey) {
    db_.transaction([&] {
        db_.run("UPDATE sessions SET state = 'ended' WHERE account_id = ?1 AND key_hash != ?2",
                accountId, secrets::keyDigest(keptSkey));
    });
}

// Moves the last use back instead of storing a state. For a session used just now, 1801 seconds
// gives 1,801,000 ms, above the limit, so checkSession ends it at its next request.
int AccountStore::idleSessions(int64_t accountId, int64_t seconds) {
    int count = 0;
    db_.transaction([&] {
        db_.run("UPDATE sessions SET last_seen_ms = last_seen_ms - ?1 WHERE account_id = ?2 AND "
                "state = 'open'",
                seconds * 1000, accountId);
        // Has to be read inside the transaction, right after the update whose rows it counts.
        count = db_.changes();
    });
    return count;
}

// Works on open sessions only, so one already marked renew is neither changed nor counted by a
// later call.
int AccountStore::markSessions(int64_t accountId, const std::string& state) {
    int count = 0;
    db_.transaction([&] {
        db_.run("UPDATE sessions SET state = ?1 WHERE account_id = ?2 AND state = 'open'", state,
                accountId);
        count = db_.changes();
    });
    return count;
}

// Online means at least one open session polled within the window, its edge included. The idle
// limit plays no part.
bool AccountStore::online(int64_t accountId, int64_t windowMs) {
    bool result = false;
    db_.read([&] {
        result = db_.integer(0,
                             "SELECT COUNT(*) FROM sessions WHERE account_id = ?1 AND "
                             "state = 'open' AND last_poll_ms >= ?2",
                             accountId, clock_text::nowMs() - windowMs) > 0;
    });
    return result;
}

int AccountStore::agePolls(int64_t accountId, int64_t ms) {
    int count = 0;
    db_.transaction([&] {
        db_.run("UPDATE sessions SET last_poll_ms = last_poll_ms - ?1 "
                "WHERE account_id = ?2 AND state = 'open'",
                ms, accountId);
        count = db_.changes();
    });
    return count;
}

// An account has room for one digest, so a new key makes the previous one stop matching.
std::string AccountStore::issueAutoLoginKey(int64_t accountId) {
    std::string key = secrets::newKey();
    db_.transaction([&] {
        db_.run("UPDATE accounts SET akey_hash = ?1 WHERE id = ?2", secrets::keyDigest(key),
                accountId);
    });
    return key;
}

void AccountStore::dropAutoLoginKey(int64_t accountId) {
    db_.transaction(
        [&] { db_.run("UPDATE accounts SET akey_hash = NULL WHERE id = ?1", accountId); });
}

bool AccountStore::autoLoginKeyMatches(const Account& account, const std::string& akey) {
    if (akey.empty())
        return false;
    // The Account holds only the autoLogin flag, so the digest is fetched here. No row or no key
    // leaves it empty, which never matches.
    std::string stored;
    db_.read([&] {
        stored =
            db_.text("", "SELECT akey_hash FROM accounts WHERE id = ?1 AND akey_hash IS NOT NULL",
                     account.id);
    });
    return !stored.empty() && stored == secrets::keyDigest(akey);
}

// Compares with the hash in the given snapshot, so the account must be loaded after the last
// setPin.
bool AccountStore::pinMatches(const Account& account, const std::string& pin) {
    return !account.pin.empty() && secrets::verifyPassword(account.pin, pin);
}

bool AccountStore::passwordMatches(int64_t accountId, const std::string& password) {
    std::string hash;
    db_.read([&] {
        hash = db_.text("", "SELECT password_hash FROM accounts WHERE id = ?1", accountId);
    });
    return !hash.empty() && secrets::verifyPassword(hash, password);
}

void AccountStore::setPasswordHash(int64_t accountId, const std::string& hash) {
    db_.transaction(
        [&] { db_.run("UPDATE accounts SET password_hash = ?1 WHERE id = ?2", hash, accountId); });
}

void AccountStore::setPin(int64_t accountId, const std::string& pin) {
    // An empty PIN is stored as an empty string, not as a hash of one, because pinMatches and the
    // readers of Account take empty as none pending. The failure count restarts in either case.
    std::string hash = pin.empty() ? "" : secrets::hashPassword(pin);
    db_.transaction([&] {
        db_.run("UPDATE accounts SET pin = ?1, pin_failures = 0 WHERE id = ?2", hash, accountId);
    });
}

void AccountStore::setText(int64_t accountId, const char* column, const std::string& value) {
    // An unknown column throws here, before a transaction is opened.
    std::string sql = updateSql(column);
    db_.transaction([&] { db_.run(sql.c_str(), value, accountId); });
}

void AccountStore::setInteger(int64_t accountId, const char* column, int64_t value) {
    std::string sql = updateSql(column);
    db_.transaction([&] { db_.run(sql.c_str(), value, accountId); });
}

// A negative balance means unlimited and stays as it is. Zero seconds leave the subscription
// alone; otherwise time is added to the later of now and the present end. With now 5000 and 600
// seconds, an end of 1000 becomes 5600 and an end of 9000 becomes 9600.
void AccountStore::addCredits(int64_t accountId, int64_t credits, int64_t seconds) {
    int64_t now = time(nullptr);
    db_.transaction([&] {
        db_.run("UPDATE accounts SET credits = CASE WHEN credits < 0 THEN credits "
                "ELSE credits + ?1 END, sub_expires_at = CASE WHEN ?2 = 0 THEN sub_expires_at "
                "ELSE MAX(sub_expires_at, ?3) + ?2 END WHERE id = ?4",
                credits, seconds, now, accountId);
    });
}

// The test and the subtraction are one statement, so the balance cannot drop from 0 to -1, which
// would mean unlimited. A balance of 1 becomes 0 and pays; 0 changes no row and fails the second
// test; -1 changes no row but passes it.
bool AccountStore::takeCredit(int64_t accountId) {
    bool taken = false;
    db_.transaction([&] {
        db_.run("UPDATE accounts SET credits = credits - 1 WHERE id = ?1 AND credits > 0",
                accountId);
        taken = db_.changes() > 0 ||
                db_.integer(0, "SELECT credits < 0 FROM accounts WHERE id = ?1", accountId) != 0;
    });
    return taken;
}
