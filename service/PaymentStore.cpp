#include "PaymentStore.h"

#include "Secrets.h"

std::vector<Package> PaymentStore::packages() {
    std::vector<Package> list;
    db_.read([&] {
        auto s = db_.query("SELECT ord, code, amount, currency, description, credits, seconds "
                           "FROM packages ORDER BY ord");
        while (s.step())
            list.push_back({static_cast<int>(s.integer(0)), s.text(1), s.text(2), s.text(3),
                            s.text(4), s.integer(5), s.integer(6)});
    });
    return list;
}

std::optional<Package> PaymentStore::package(const std::string& code) {
    // The schema limits ord to 1 to 4, so the list has at most four entries and a scan is enough.
    for (auto& p : packages())
        if (p.code == code)
            return p;
    return std::nullopt;
}

void PaymentStore::replacePackages(const std::vector<Package>& list) {
    db_.transaction([&] {
        // The old rows go first because ord and code are unique: a new package 1 could not be
        // inserted beside the old one.
        db_.run("DELETE FROM packages");
        for (const auto& p : list)
            db_.run("INSERT INTO packages (ord, code, amount, currency, description, credits, "
                    "seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    p.order, p.code, p.amount, p.currency, p.description, p.credits, p.seconds);
    });
}

std::string PaymentStore::open(int64_t accountId, const std::string& packageCode) {
    std::string key = secrets::newKey();
    db_.transaction([&] {
        db_.run("INSERT INTO transactions (key_hash, account_id, package_code) VALUES (?1, ?2, ?3)",
                secrets::keyDigest(key), accountId, packageCode);
    });
    return key;
}

std::optional<Transaction> PaymentStore::find(const std::string& tkey) {
    std::optional<Transaction> found;
    // An empty key would still hash to a well-formed digest, so it is answered here without a
    // query.
    if (tkey.empty())
        return found;
    db_.read([&] {
        auto s = db_.query("SELECT account_id, package_code, state, card_last4, fail_status, "
                           "confirmed_ms FROM transactions WHERE key_hash = ?1",
                           secrets::keyDigest(tkey));
        if (s.step())
            found = Transaction{
                s.integer(0), s.text(1), s.text(2), s.text(3), static_cast<int>(s.integer(4)),
                s.integer(5)};
    });
    return found;
}

// Overwrites all four columns, so start from the result of find: a default Transaction would blank
// the state. An unknown key changes no row.
void PaymentStore::update(const std::string& tkey, const Transaction& t) {
    db_.transaction([&] {
        db_.run("UPDATE transactions SET state = ?1, card_last4 = ?2, fail_status = ?3, "
                "confirmed_ms = ?4 WHERE key_hash = ?5",
                t.state, t.cardLast4, t.failStatus, t.confirmedMs, secrets::keyDigest(tkey));
    });
}

bool PaymentStore::advance(const std::string& tkey, const std::string& from,
                           const std::string& to) {
    bool moved = false;
    db_.transaction([&] {
        // Test and change are one statement. If two calls both try to move "new" to "validated",
        // the first changes one row and the second none, so just one of them gets true.
        db_.run("UPDATE transactions SET state = ?1 WHERE key_hash = ?2 AND state = ?3", to,
                secrets::keyDigest(tkey), from);
        moved = db_.changes() > 0;
    });
    return moved;
}

std::vector<std::string> PaymentStore::charges(int64_t accountId) {
    std::vector<std::string> codes;
    db_.read([&] {
        auto s = db_.query("SELECT package_code FROM transactions WHERE account_id = ?1 AND "
                           "state = 'paid' ORDER BY rowid",
                           accountId);
        while (s.step())
            codes.push_back(s.text(0));
    });
    return codes;
}
