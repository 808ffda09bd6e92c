#pragma once

#include "Database.h"

#include <optional>
#include <string>
#include <vector>

struct Package {
    int order = 0;
    std::string code;
    std::string amount;
    std::string currency;
    std::string description;
    int64_t credits = 0;
    int64_t seconds = 0;
};

struct Transaction {
    int64_t accountId = 0;
    std::string packageCode;
    std::string state; // new, validated, submitted, confirmed, paid, failed
    std::string cardLast4;
    int failStatus = 0;
    int64_t confirmedMs = 0;
};

// The packages on offer and the purchases under way. A transaction is named by its key, stored as
// a digest; of a card only the last four digits are kept.
class PaymentStore {
public:
    explicit PaymentStore(Database& db) : db_(db) {}

    std::vector<Package> packages();
    std::optional<Package> package(const std::string& code);
    void replacePackages(const std::vector<Package>& packages);

    // Returns the new transaction's key.
    std::string open(int64_t accountId, const std::string& packageCode);
    std::optional<Transaction> find(const std::string& tkey);
    void update(const std::string& tkey, const Transaction& transaction);
    // Moves a transaction from one state to the next; false when it was not in `from`.
    bool advance(const std::string& tkey, const std::string& from, const std::string& to);
    // The package codes of the account's paid transactions: what its cards were charged for.
    std::vector<std::string> charges(int64_t accountId);

private:
    Database& db_;
};
