#pragma once

#include "Database.h"

#include <string>
#include <vector>

struct JournalEntry {
    std::string mdt;
    std::string who;
    std::string kind;
    std::string text;
};

// What the service "sent" outside the client (PIN texts, mailed reminders) and which requests it
// received, so that the admin command and tests can see them. Secrets never reach the journal.
class Journal {
public:
    explicit Journal(Database& db) : db_(db) {}

    void notice(const std::string& cn, const std::string& kind, const std::string& text);
    std::vector<JournalEntry> notices(const std::string& cn);

    // scheme is "http" or "https"; an entry's who is the method and the scheme ("GET https").
    void request(const std::string& method, const std::string& scheme, const std::string& page,
                 const std::string& fields);
    std::vector<JournalEntry> requests(const std::string& page, int limit);

private:
    Database& db_;
};
