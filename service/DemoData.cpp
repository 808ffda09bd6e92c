/*
 * Fills the stores with a small working set-up: two accounts, their contacts, settings and
 * packages. Accounts and contacts are looked up first and added only when missing, while settings
 * and packages are written on each run.
 */
#include "DemoData.h"

#include <ctime>

namespace demo {
// Must not end in 000: Delivery would treat it as unreachable and the echo would not answer.
constexpr const char* echoNumber = "27820000001";

struct Person {
    const char* cn;
    const char* password;
    const char* name;
    const char* msisdn;
};
const Person ann{"ann@zup.test", "ann-demo-1", "Ann", "27821110001"};
const Person ben{"ben@zup.test", "ben-demo-1", "Ben", "27821110002"};
} // namespace demo

namespace {

int64_t ensureAccount(Stores& stores, const demo::Person& p) {
    if (auto existing = stores.accounts.byCn(p.cn))
        return existing->id;
    NewAccount account{p.cn, p.password, p.name, p.cn, p.msisdn, "27", 1, 50};
    int64_t id = stores.accounts.create(account);
    // Only a new account gets this expiry, 2,592,000 seconds (30 days) from now; seeding again
    // does not extend it.
    stores.accounts.setInteger(id, "sub_expires_at", time(nullptr) + 30LL * 24 * 3600);
    return id;
}

void ensureContact(Stores& stores, int64_t accountId, const char* name, const char* msisdn) {
    // Matches on the number alone, so a contact that was renamed is not added a second time.
    for (const auto& c : stores.contacts.list(accountId))
        if (c.msisdn == msisdn)
            return;
    stores.contacts.add(accountId, name, msisdn, "");
}

} // namespace

void seedDemoData(Stores& stores) {
    // The accounts come first because the contacts need their ids.
    int64_t ann = ensureAccount(stores, demo::ann);
    int64_t ben = ensureAccount(stores, demo::ben);
    ensureContact(stores, ann, demo::ben.name, demo::ben.msisdn);
    ensureContact(stores, ann, "Echo", demo::echoNumber);
    ensureContact(stores, ben, demo::ann.name, demo::ann.msisdn);
    ensureContact(stores, ben, "Echo", demo::echoNumber);

    SettingsStore& s = stores.settings;
    s.set(setting::echoNumber, demo::echoNumber);
    s.set(setting::startCredits, "10");
    s.set(setting::appName, "zup demo");
    s.set(setting::imgURL, "/app/img/brand.gif");
    s.set(setting::imgPlace, "tile");
    s.set(setting::imgPaint, "combine");
    s.set(setting::sysSigLen, "0");
    s.set(setting::packagesMessage, "zups never expire");
    stores.payments.replacePackages({
        {1, "Z10", "5.00", "$", "10 zups", 10, 0},
        {2, "Z25", "10.00", "$", "25 zups", 25, 0},
        {3, "Z150", "50.00", "$", "150 zups", 150, 0},
        {4, "M30", "100.00", "$", "1000 zups and 30 days", 1000, 30LL * 24 * 3600},
    });
}
