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

    std::optional<Account> byCn(const std::string& cn);
    std::optional<Account> byId(int64_t id);
    std::optional<Account> byMsisdn(const std::string& msisdn);
    // Returns the new account's id; the caller has checked that cn and msisdn are free.
    int64_t create(const NewAccount& account);

    std::string openSession(int64_t accountId);
    SessionCheck checkSession(const std::string& cn, const std::string& skey);
    void notePoll(const std::string& skey);
    void endSession(const std::string& skey);
    // Admin: the next request of each open session is answered with "ended" or "renew".
    int markSessions(int64_t accountId, const std::string& state);
    bool online(int64_t accountId, int64_t windowMs);
    // Moves the last poll of the account's open sessions that far into the past; the count.
    int agePolls(int64_t accountId, int64_t ms);

    std::string issueAutoLoginKey(int64_t accountId);
    void dropAutoLoginKey(int64_t accountId);
    bool autoLoginKeyMatches(const Account& account, const std::string& akey);

    bool passwordMatches(int64_t accountId, const std::string& password);
    void setPassword(int64_t accountId, const std::string& password);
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
