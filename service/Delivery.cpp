/*
 * Decides what happens to a message for one number and later settles its delivery report. route()
 * gives the outcome and puts the message in the inbox of a receiving account; completeDueReports()
 * closes reports that have fallen due and lets the echo number reply.
 */
#include "Delivery.h"

#include "Answer.h"
#include "Clock.h"

namespace {

bool unreachable(const std::string& msisdn) {
    return msisdn.size() >= 3 && msisdn.compare(msisdn.size() - 3, 3, "000") == 0;
}

} // namespace

Delivery::Route Delivery::route(const Account& sender, const std::string& msisdn,
                                const std::string& body, const std::string& sci, int64_t ms) {
    // Checked before the account lookup, so an account whose number ends in 000, such as
    // 27821110000, gets no message either.
    if (unreachable(msisdn))
        return {sendrc::unreachable, ""};
    Stores& stores = context_.stores;
    if (auto receiver = stores.accounts.byMsisdn(msisdn)) {
        bool online = stores.accounts.online(receiver->id, context_.presenceWindowMs());
        stores.messages.deliver(receiver->id, sender.msisdn, body, sci, ms, !online);
        return {0, online ? "pc" : "mobile"};
    }
    // A number without an account counts as reached, but no inbox receives the message.
    return {0, "mobile"};
}

void Delivery::completeDueReports() {
    Stores& stores = context_.stores;
    std::string echo = stores.settings.get(setting::echoNumber);
    for (const auto& due : stores.messages.dueReports(clock_text::nowMs())) {
        int64_t ms = clock_text::nowMs();
        std::string now = clock_text::mdt(ms);
        // The report and the echo's answer come together or not at all.
        stores.db.transaction([&] {
            if (due.outcome == 0)
                stores.messages.completeReport(due.recipientId, 0, "delivered", "", now);
            else
                stores.messages.completeReport(due.recipientId, due.outcome, "not delivered",
                                               "unreachable", now);
            // The answer goes back to the sender's inbox: "hi" returns as "echo: hi". An empty
            // echo setting turns this off.
            if (due.outcome == 0 && !echo.empty() && due.msisdn == echo)
                stores.messages.deliver(due.senderId, echo, "echo: " + due.body, "", ms, false);
        });
    }
}
