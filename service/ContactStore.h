#pragma once

#include "Database.h"
#include "XmlElement.h"

#include <optional>
#include <string>
#include <vector>

struct Contact {
    std::string guid;
    std::string displayName;
    std::string msisdn;
    std::string mail;

    XmlElement element() const;
};

// The contacts ("mobiles") of each account; an id counts only within its own account.
class ContactStore {
public:
    explicit ContactStore(Database& db) : db_(db) {}

    std::vector<Contact> list(int64_t accountId);
    // An erased contact is still found with includeErased, so that a send to it can name its
    // number in the refusal.
    std::optional<Contact> find(int64_t accountId, const std::string& guid,
                                bool includeErased = false);
    Contact add(int64_t accountId, const std::string& displayName, const std::string& msisdn,
                const std::string& mail);
    bool update(int64_t accountId, const Contact& contact);
    bool erase(int64_t accountId, const std::string& guid);

private:
    Database& db_;
};
