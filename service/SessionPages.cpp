/*
 * Answers the login, logout and password reminder requests. A login passes a fixed row of checks,
 * namely TLS, known account, throttle, then password or key, and the first that fails sends its
 * refusal and ends the request. Only after all of them is a session opened and its key sent back.
 */
#include "SessionPages.h"

#include "Answer.h"
#include "Clock.h"
#include "Page.h"

namespace {

// Answers ok even when the session is unknown or already over, so a client can repeat a logout. A
// session is ended only if cn and skey pass the check together.
void logout(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    SessionCheck check =
        context.stores.accounts.checkSession(field(request, "cn"), field(request, "skey"));
    if (check.valid())
        context.stores.accounts.endSession(field(request, "skey"));
    sendAnswer(response, okAnswer());
}

void login(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    // Passwords and keys travel only over TLS.
    if (!request.ssl) {
        sendAnswer(response, refusal(rc::badField, "please log in over a secure connection"));
        return;
    }
    AccountStore& accounts = context.stores.accounts;
    auto account = accounts.byCn(field(request, "cn"));
    if (!account) {
        sendAnswer(response, refusal(rc::unknownUser, "unknown user"));
        return;
    }
    std::string akey = field(request, "akey");
    // Failed logins are counted for the pair of account id and remote address.
    std::string who = std::to_string(account->id);
    int64_t now = clock_text::nowMs();
    // Asked before the password is looked at, so even the right password is refused while the wait
    // lasts. Zero means no wait.
    if (int64_t wait = context.logins.waitSeconds(who, request.remote_addr, now)) {
        sendAnswer(response, refusal(rc::loginsLocked, "too many failed logins\r\nplease try "
                                                       "again in " +
                                                           std::to_string(wait) + " seconds"));
        return;
    }
    // A non-empty akey decides alone: the password field is then ignored, even if the key is
    // wrong.
    bool accepted = akey.empty() ? accounts.passwordMatches(account->id, field(request, "passwd"))
                                 : accounts.autoLoginKeyMatches(*account, akey);
    if (!accepted) {
        // Keys are too long to guess: only wrong passwords count.
        if (akey.empty())
            context.logins.failed(who, request.remote_addr, clock_text::nowMs());
        sendAnswer(response, refusal(rc::wrongPassword, "invalid password"));
        return;
    }
    context.logins.succeeded(who, request.remote_addr);
    XmlElement session("session");
    // One transaction for the session and the new auto-login key, so a failure cannot store one
    // without the other.
    context.stores.db.transaction([&] {
        session.set("skey", accounts.openSession(account->id))
            .set("bURL", context.baseUrl())
            .set("bDir", "/app");
        // A fresh auto-login key with every login replaces the one the client held.
        if (account->autoLogin)
            session.set("akey", accounts.issueAutoLoginKey(account->id));
    });
    XmlElement answer = sessionAnswer(context, account->id);
    answer.add(session);
    sendAnswer(response, answer);
}

// Works without a session, since the user cannot log in. The reminder is recorded as a journal
// notice under the account's cn.
void mailPassword(ServiceContext& context, const httplib::Request& request,
                  httplib::Response& response) {
    auto account = context.stores.accounts.byCn(field(request, "cn"));
    if (!account) {
        sendAnswer(response, refusal(rc::unknownUser, "unknown user"));
        return;
    }
    // Only a reminder can be mailed: the password itself is not kept.
    context.stores.journal.notice(account->cn, "mail",
                                  "password reminder mailed to " + account->mail);
    sendAnswer(response, notice(rc::noticeSent, "a password reminder was mailed to you"));
}

} // namespace

void registerSessionPages(httplib::Server& server, ServiceContext& context) {
    // The mere presence of the logout parameter selects logout, whatever its value. A request
    // without it is treated as a login.
    server.Post("/app/session.asp",
                page(context, "session.asp", [&context](const auto& request, auto& response) {
                    if (request.has_param("logout"))
                        logout(context, request, response);
                    else
                        login(context, request, response);
                }));
    server.Post("/app/emailpwd.asp",
                page(context, "emailpwd.asp", [&context](const auto& request, auto& response) {
                    mailPassword(context, request, response);
                }));
}
