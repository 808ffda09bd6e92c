#pragma once

#include "Database.h"

#include <optional>
#include <string>

// A failure the admin asked for, served instead of a page's answer.
struct Fault {
    enum class Kind { html, empty, noResponse, brokenXml, delay, reset, http500 };
    Kind kind = Kind::html;
    int millis = 0;
};

std::optional<Fault::Kind> faultKindFromName(const std::string& name);
const char* faultKindName(Fault::Kind kind);

class FaultStore {
public:
    explicit FaultStore(Database& db) : db_(db) {}

    // The fault applies to the next count requests of the page (a file name such as "poll.asp").
    void inject(const std::string& page, Fault fault, int count);
    void clear();
    // Consumes one request's worth of the page's fault, if there is one.
    std::optional<Fault> take(const std::string& page);

private:
    Database& db_;
};
