/*
 * Sells credit packages through a payment that the store keeps under a tkey and moves from state
 * to state. After buy() opens it, validate() takes it from new to validated, pay() to submitted
 * and then to confirmed, and paymentPoll() to paid or failed once a delay has passed. The package
 * pages need a session, while the payment site's pages go by the tkey alone. Credits are added
 * only during a poll, so a confirmed payment stays unsettled until the client asks. Of the card
 * number, these handlers store just the last four digits, so the client must send the card again
 * to confirm.
 */
#include "PaymentPages.h"

#include "Answer.h"
#include "CardCheck.h"
#include "Clock.h"
#include "Page.h"

namespace {

// Answered as spt while a payment is unsettled; the service's own interval comes from
// context.options.pollSeconds instead.
constexpr const char* pollSeconds = "1";

void packages(ServiceContext& context, const httplib::Request& request,
              httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    // The value -1 stands for yes here; any other value, 1 included, is refused.
    if (account->canPay != -1) {
        sendAnswer(response, refusal(rc::notAllowed, "this account cannot buy packages"));
        return;
    }
    XmlElement answer = sessionAnswer(context, account->id);
    for (const auto& p : context.stores.payments.packages())
        answer.add(XmlElement("Package", p.description)
                       .set("order", p.order)
                       .set("code", p.code)
                       .set("amt", p.amount)
                       .set("amtCurrency", p.currency));
    answer.add(XmlElement("Message", context.stores.settings.get(setting::packagesMessage)));
    sendAnswer(response, answer);
}

void buy(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    auto package = context.stores.payments.package(field(request, "package"));
    // An account that may not pay and a package that does not exist share one refusal, so unlike
    // packages() this page does not answer notAllowed.
    if (account->canPay != -1 || !package) {
        sendAnswer(response, refusal(rc::unknownPackage, "this package is not on offer"));
        return;
    }
    XmlElement answer = sessionAnswer(context, account->id);
    // The package code is stored with the transaction; pay() compares the request's package with
    // it and takes the price from the stored code, not from the request.
    answer.set("tkey", context.stores.payments.open(account->id, package->code));
    answer.add(XmlElement("SecureSite").set("URL", context.secureUrl()));
    sendAnswer(response, answer);
}

// Used alike for an unknown tkey and for a step that does not fit the payment's state, so the
// client starts again in either case.
XmlElement invalidTransaction() {
    return refusal(rc::paymentRefused, "this payment has expired\r\nplease start again");
}

void validate(ServiceContext& context, const httplib::Request& request,
              httplib::Response& response) {
    std::string tkey = field(request, "tkey");
    auto t = context.stores.payments.find(tkey);
    // A payment already validated is accepted too, so a client that repeats the request after
    // losing the answer gets the same success.
    if (!t || (t->state != "new" && t->state != "validated")) {
        sendAnswer(response, invalidTransaction());
        return;
    }
    // Moves the payment on only if it is still new; for one already validated the starting state
    // does not match and nothing changes.
    context.stores.payments.advance(tkey, "new", "validated");
    sendAnswer(response, okAnswer());
}

// Serves both steps of paying: submit stores the card's ending and answers with the price, confirm
// starts the settling. Both run the same checks on the card and the package.
void pay(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    PaymentStore& payments = context.stores.payments;
    std::string tkey = field(request, "tkey");
    std::string action = field(request, "action");
    auto t = payments.find(tkey);
    bool submit = action == "submit";
    // A submit fits the states validated and submitted, so another card can be submitted before
    // confirming. A confirm fits only submitted, and any other action is refused. Once the state
    // is confirmed, both steps are refused.
    if (!t || (submit && t->state != "validated" && t->state != "submitted") ||
        (!submit && (action != "confirm" || t->state != "submitted"))) {
        sendAnswer(response, invalidTransaction());
        return;
    }
    Card card{field(request, "ccName"), field(request, "ccNum"), field(request, "ccExpiry"),
              field(request, "ccCVV2")};
    // The first problem found is the one answered, and a refusal leaves the state as it was, so
    // the client can try again with the same tkey. The whole card is checked at confirm too,
    // because it was not stored at submit.
    std::string problem = cardProblem(card, time(nullptr));
    if (problem.empty() && field(request, "package") != t->packageCode)
        problem = "the package does not match the purchase";
    // Reached only when cardProblem() found nothing; the number must have at least four
    // characters, or size() - 4 wraps round and substr() throws. A card submitted with the ending
    // 1234 must be confirmed with a number that ends in 1234.
    if (problem.empty() && !submit && card.number.substr(card.number.size() - 4) != t->cardLast4)
        problem = "the card does not match the one submitted";
    if (!problem.empty()) {
        sendAnswer(response, refusal(rc::paymentRefused, problem));
        return;
    }
    auto package = payments.package(t->packageCode);
    XmlElement answer = okAnswer();
    if (submit) {
        t->state = "submitted";
        t->cardLast4 = card.number.substr(card.number.size() - 4);
        // The fields set above reach the store only through this call, and the confirm request
        // later reads the state and the last four digits from there.
        payments.update(tkey, *t);
        std::string price = package ? package->currency + package->amount : "";
        answer.set("zarMsg", "card ending " + t->cardLast4 + " will be charged " + price)
            .set("eqvMsg", package ? package->description : "");
    } else {
        t->state = "confirmed";
        // Decided now because the card is at hand only in this request. The poll later sees just
        // the stored number, where 0 means the payment will succeed.
        t->failStatus = declineStatus(card);
        // Starts the delay that paymentPoll() measures.
        t->confirmedMs = clock_text::nowMs();
        payments.update(tkey, *t);
        answer.set("spt", pollSeconds).set("payStatus", -1);
    }
    sendAnswer(response, answer);
}

void paymentPoll(ServiceContext& context, const httplib::Request& request,
                 httplib::Response& response) {
    PaymentStore& payments = context.stores.payments;
    std::string tkey = field(request, "tkey");
    auto t = payments.find(tkey);
    if (!t) {
        sendAnswer(response, invalidTransaction());
        return;
    }
    // With payDelayMs at 3000 and a confirmation at 10000, a poll at 12999 still waits and one at
    // 13000 settles the payment.
    bool settled = t->state == "confirmed" &&
                   clock_text::nowMs() - t->confirmedMs >= context.options.payDelayMs;
    // Only the request that moves the transaction on adds the credits.
    context.stores.db.transaction([&] {
        // The change to paid and the credits share the transaction, so if addCredits() throws, the
        // payment is not left marked as paid and a later poll can try again.
        if (settled && t->failStatus == 0 && payments.advance(tkey, "confirmed", "paid")) {
            if (auto package = payments.package(t->packageCode))
                context.stores.accounts.addCredits(t->accountId, package->credits,
                                                   package->seconds);
        } else if (settled && t->failStatus != 0) {
            payments.advance(tkey, "confirmed", "failed");
        }
    });
    // Read again because t still holds the state from before the transaction. If two polls settle
    // at once, the one whose advance() fails adds nothing, yet finds paid here and gives the same
    // answer.
    t = payments.find(tkey);
    XmlElement answer = okAnswer();
    if (t->state == "paid") {
        answer.set("payStatus", 0);
    } else if (t->state == "failed") {
        answer.set("payStatus", t->failStatus).set("tranStatus", 2);
        answer.add(XmlElement("Message", "your card was declined by the bank"));
    } else {
        // Any state other than paid or failed ends up here, so a poll sent before the payment is
        // confirmed is also told to keep waiting.
        answer.set("spt", pollSeconds).set("payStatus", -1);
    }
    sendAnswer(response, answer);
}

} // namespace

// Registered apart from the payment site, so the two groups of pages can be put on different
// servers; buy() tells the client where the payment site is.
void registerPackagePages(httplib::Server& server, ServiceContext& context) {
    server.Post("/app/packages.asp",
                page(context, "packages.asp", [&context](const auto& request, auto& response) {
                    packages(context, request, response);
                }));
    server.Post("/app/buy.asp",
                page(context, "buy.asp", [&context](const auto& request, auto& response) {
                    buy(context, request, response);
                }));
}

void registerPaymentSite(httplib::Server& server, ServiceContext& context) {
    server.Post("/validate.asp",
                page(context, "validate.asp", [&context](const auto& request, auto& response) {
                    validate(context, request, response);
                }));
    server.Post("/pay.asp",
                page(context, "pay.asp", [&context](const auto& request, auto& response) {
                    pay(context, request, response);
                }));
    // The seal's verification page, opened in the browser from the payment panel.
    server.Get("/seal.asp", page(context, "seal.asp", [](const auto&, auto& response) {
                   response.set_content(
                       "<html><head><title>zup: payment site seal</title></head><body><h1>"
                       "payment site seal</h1><p>This payment site's certificate was issued by "
                       "the certificate authority of this zupd. Card details sent to it travel "
                       "encrypted.</p></body></html>",
                       "text/html");
               }));
    // Named apart from the service's poll.asp, so that a fault hits only one of them.
    server.Get("/poll.asp",
               page(context, "secure-poll.asp", [&context](const auto& request, auto& response) {
                   paymentPoll(context, request, response);
               }));
}
