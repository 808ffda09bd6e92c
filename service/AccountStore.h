#pragma once

#include "Account.h"
#include "Database.h"

#include <optional>
#include <string>

struct NewAccount {
    std::string cn;
    std::string password;
    std::string givenName;
    std::string mail;
    std::string msisdn;
    std::string dialCode;
    int status = 0;
    int64_t credits = 0;
};

// What a request's cn and skey amount to.
struct SessionCheck {
    enum class State { valid, ended, renew } state = State::ended;
    Account account;
    bool valid() const { return state == State::valid; }
};

// Accounts, their sessions and auto-login keys. Keys are handed out once and stored only as
// digests; a key is accepted only together with the login name of its own account.
class AccountStore {
public:
    explicit AccountStore(Database& db) : db_(db) {}

    // A session ends after this long without a request.
    static constexpr int64_t sessionIdleMs = 30 * 60 * 1000;

    std::optional<Account> byCn(const std::string& cn);
    std::optional<Account> byId(int64_t id);
    std::optional<Account> byMsisdn(const std::string& msisdn);
    // Returns the new account's id; the caller has checked that cn and msisdn are free.
    int64_t create(const NewAccount& account);

    std::string openSession(int64_t accountId);
    SessionCheck checkSession(const std::string& cn, const std::string& skey);
    void notePoll(const std::string& skey);
    void endSession(const std::string& skey);
    // After a password change: every session of the account but the one that changed it ends.
    void endOtherSessions(int64_t accountId, const std::string& keptSkey);
    // Admin: the account's open sessions count as idle for that many seconds longer.
    int idleSessions(int64_t accountId, int64_t seconds);
    // Admin: the next request of each open session is answered with "ended" or "renew".
    int markSessions(int64_t accountId, const std::string& state);
    bool online(int64_t accountId, int64_t windowMs);
    // Moves the last poll of the account's open sessions that far into the past; the count.
    int agePolls(int64_t accountId, int64_t ms);

    std::string issueAutoLoginKey(int64_t accountId);
    void dropAutoLoginKey(int64_t accountId);
    bool autoLoginKeyMatches(const Account& account, const std::string& akey);

    bool passwordMatches(int64_t accountId, const std::string& password);
    // The hash of secrets::hashPassword, made before a transaction that stores it.
    void setPasswordHash(int64_t accountId, const std::string& hash);
    // Keeps only a hash of the PIN, so that the database never holds a usable code; empty: none.
    void setPin(int64_t accountId, const std::string& pin);
    bool pinMatches(const Account& account, const std::string& pin);
    // Sets one text or integer column of the account; column names come from this program only.
    void setText(int64_t accountId, const char* column, const std::string& value);
    void setInteger(int64_t accountId, const char* column, int64_t value);
    void addCredits(int64_t accountId, int64_t credits, int64_t seconds);
    // Takes one credit; false when none is left (unlimited accounts always pay).
    bool takeCredit(int64_t accountId);

private:
    std::optional<Account> load(const char* where, const std::string& value);

    Database& db_;
};
