#pragma once

#include "ServiceContext.h"

#include <string>

// How a message reaches each recipient: the inbox of the account that owns the number (forwarded
// to its mobile when the account is away), the echo number, or a simulated handset. Numbers whose
// last three digits are "000" cannot be reached.
class Delivery {
public:
    explicit Delivery(ServiceContext& context) : context_(context) {}

    struct Route {
        int outcome = 0;    // the status its report will carry
        std::string device; // "pc" when the receiving account was online, else "mobile"
    };
    Route route(const Account& sender, const std::string& msisdn, const std::string& body,
                const std::string& sci, int64_t ms);

    // Turns every due report into its final state; the echo number answers here.
    void completeDueReports();

private:
    ServiceContext& context_;
};
