/*
 * Serves the account actions of the client: registering, confirming with a PIN, asking for another
 * PIN and saving the profile. Registering works without a session; the other actions first load
 * the account through requireSession. A new account waits in awaitingPin until the right code
 * arrives, which activates it and grants the start credits. Handlers check their input first,
 * answer a refusal at the first problem and write to the stores only after that.
 */
#include "ProfilePage.h"

#include "Answer.h"
#include "Handset.h"
#include "Page.h"
#include "Secrets.h"
#include "TextRules.h"

namespace {

constexpr size_t pinLength = 5;
constexpr int maxPinFailures = 5;

// Strips leading spaces and plus signs only, so " 4477" and "+4477" both become "4477". The
// callers put a single "+" back in front before normalising, which gives one form whichever way
// the number arrived.
std::string digitsOf(std::string number) {
    // The client sends the number with a literal "+", which form decoding turns into a space.
    while (!number.empty() && (number[0] == ' ' || number[0] == '+'))
        number.erase(0, 1);
    return number;
}

// Used for the first PIN and for each resend. The new code replaces the stored one before it is
// handed out, so by the time the user can read it, it is the one that authorise compares with.
void sendPin(ServiceContext& context, const Account& account) {
    std::string pin = secrets::randomDigits(static_cast<int>(pinLength));
    context.stores.accounts.setPin(account.id, pin);
    handset::sendPin(context.options.dataDir, account.cn, pin);
    context.stores.journal.notice(account.cn, "pin", "pin code sent to +" + account.msisdn);
}

void registerAccount(ServiceContext& context, const httplib::Request& request,
                     httplib::Response& response) {
    // A password travels only over TLS.
    if (!request.ssl) {
        sendAnswer(response, refusal(rc::badField, "please register over a secure connection"));
        return;
    }
    NewAccount n;
    n.cn = field(request, "cn");
    n.password = field(request, "password");
    n.givenName = field(request, "givenName");
    // An empty mail falls back to cn, which must itself look like a mail address to pass the
    // checks below.
    n.mail = field(request, "mail").empty() ? n.cn : field(request, "mail");
    n.dialCode = field(request, "c");
    n.msisdn = text_rules::normaliseNumber("+" + digitsOf(field(request, "msisdn")), n.dialCode);
    // Stays empty while all is well; the first failing check sets the text the user sees. Names
    // may have 1 to 49 characters and passwords 4 to 49, counted as characters and not as bytes,
    // so accented letters do not shorten the limit.
    std::string problem;
    if (!text_rules::looksLikeMail(n.cn) || !text_rules::looksLikeMail(n.mail))
        problem = "please enter a valid email address";
    else if (n.givenName.empty() || text_rules::characterCount(n.givenName) > 49)
        problem = "please enter your name";
    else if (text_rules::characterCount(n.password) < 4 ||
             text_rules::characterCount(n.password) > 49)
        problem = "please enter a valid password";
    else if (!text_rules::allDigits(n.dialCode) || n.dialCode.size() > 4)
        problem = "please select your country";
    else if (n.msisdn.empty())
        problem = "please enter a valid mobile number";
    if (!problem.empty()) {
        sendAnswer(response, refusal(rc::badField, problem));
        return;
    }
    AccountStore& accounts = context.stores.accounts;
    // If both the address and the number are taken, the address is reported. The schema makes cn
    // unique regardless of ASCII case.
    if (accounts.byCn(n.cn)) {
        sendAnswer(response, refusal(rc::userExists, "this email address is already registered"));
        return;
    }
    // The schema has only a plain index on msisdn, no unique constraint, so the refusal of a
    // number in use comes from this lookup.
    if (accounts.byMsisdn(n.msisdn)) {
        sendAnswer(response, refusal(rc::numberTaken, "this mobile number is already registered"));
        return;
    }
    n.status = status_bits::awaitingPin;
    // The row is read back after create because sendPin needs the account with its new id.
    sendPin(context, *accounts.byId(accounts.create(n)));
    sendAnswer(response, okAnswer());
}

void authorise(ServiceContext& context, const Account& account, const httplib::Request& request,
               httplib::Response& response) {
    AccountStore& accounts = context.stores.accounts;
    // An account past this stage gets the normal session answer. Repeating a successful auth
    // therefore does no harm and does not grant the start credits again.
    if (account.status != status_bits::awaitingPin) {
        sendAnswer(response, sessionAnswer(context, account.id));
        return;
    }
    // An empty PIN means the code was withdrawn after too many wrong tries. No code is accepted
    // until resendauth stores a new one.
    if (account.pin.empty()) {
        sendAnswer(response,
                   refusal(rc::pinBlocked, "invalid auth code\r\nplease ask for a new pin"));
        return;
    }
    std::string code = field(request, "tcacc");
    // The form is checked before the comparison, so pinMatches sees only codes of five digits. A
    // malformed or missing code counts as a failed try too.
    if (code.size() != pinLength || !text_rules::allDigits(code) ||
        !accounts.pinMatches(account, code)) {
        // A few tries only, so that the code cannot be guessed.
        int failures = account.pinFailures + 1;
        // With four failures on record, a fifth wrong code stores 5 and blanks the PIN. That call
        // still answers wrongPin; the next one finds the PIN empty and answers pinBlocked.
        context.stores.db.transaction([&] {
            accounts.setInteger(account.id, "pin_failures", failures);
            if (failures >= maxPinFailures)
                accounts.setPin(account.id, "");
        });
        sendAnswer(response, refusal(rc::wrongPin, "invalid auth code"));
        return;
    }
    // The leading "0" lets an empty setting parse as 0 instead of throwing, and does not change a
    // number: "10" becomes "010", which stoll reads as decimal 10. Parsing comes before the
    // transaction, so a value too large to parse throws before anything is written.
    int64_t credits = std::stoll("0" + context.stores.settings.get(setting::startCredits, "10"));
    // Clearing the PIN, activating and crediting belong in one transaction: the status is what
    // stops a second grant, so it must change together with the credits.
    context.stores.db.transaction([&] {
        accounts.setPin(account.id, "");
        accounts.setInteger(account.id, "status", status_bits::active);
        accounts.addCredits(account.id, credits, 0);
    });
    sendAnswer(response, sessionAnswer(context, account.id));
}

void resendPin(ServiceContext& context, const Account& account, httplib::Response& response) {
    if (account.status != status_bits::awaitingPin) {
        sendAnswer(response, notice(rc::noticeDone, "your account is already authorised"));
        return;
    }
    sendPin(context, account);
    sendAnswer(response, notice(rc::noticeSent, "a new pin code was sent to +" + account.msisdn));
}

void save(ServiceContext& context, const Account& account, const httplib::Request& request,
          httplib::Response& response) {
    AccountStore& accounts = context.stores.accounts;
    std::string follow = field(request, "followTime"), mail = field(request, "mail");
    std::string password = field(request, "password"), name = field(request, "givenName");
    std::string sound = field(request, "ss"), akey = field(request, "akey");
    // Worked out even when the field was not sent; the result is used only where
    // has_param("msisdn") holds. Unlike at registration, no dial code is passed.
    std::string msisdn = text_rules::normaliseNumber("+" + digitsOf(field(request, "msisdn")), "");
    // Everything is checked before anything changes. A password, and a new auto-login key in
    // the answer, travel only over TLS.
    std::string problem;
    // has_param tells a field that was not sent, which keeps its old value, from one sent empty:
    // an empty name is refused, a missing one is left alone. For followTime the length test comes
    // before stoi, so a long run of digits cannot overflow it: "86400" passes, "86401" is refused
    // by value and "100000" by length.
    if (!request.ssl && (request.has_param("password") || akey == "new"))
        problem = "please save your password over a secure connection";
    else if (request.has_param("followTime") &&
             (!text_rules::allDigits(follow) || follow.size() > 5 || std::stoi(follow) > 86400))
        problem = "invalid follow time";
    else if (request.has_param("mail") && !text_rules::looksLikeMail(mail))
        problem = "please enter a valid email address";
    else if (request.has_param("msisdn") && msisdn.empty())
        problem = "please enter a valid mobile number";
    else if (request.has_param("password") && (text_rules::characterCount(password) < 4 ||
                                               text_rules::characterCount(password) > 49))
        problem = "please enter a valid password";
    else if (request.has_param("givenName") &&
             (name.empty() || text_rules::characterCount(name) > 49))
        problem = "please enter your name";
    else if (request.has_param("ss") && sound != "0" && sound != "1")
        problem = "invalid sound setting";
    else if (request.has_param("akey") && akey != "new" && akey != "delete")
        problem = "invalid auto login setting";
    if (!problem.empty()) {
        sendAnswer(response, refusal(rc::badField, problem));
        return;
    }
    if (request.has_param("msisdn")) {
        auto owner = accounts.byMsisdn(msisdn);
        // Sending one's own current number again is allowed; only another account's number is
        // refused.
        if (owner && owner->id != account.id) {
            sendAnswer(response,
                       refusal(rc::numberTaken, "this mobile number is already registered"));
            return;
        }
    }
    // Hashing is slow by design and may have to wait for a free slot, so it is done before the
    // transaction opens. If it throws, nothing has been changed yet.
    std::string passwordHash =
        request.has_param("password") ? secrets::hashPassword(password) : std::string();
    context.stores.db.transaction([&] {
        if (request.has_param("msisdn"))
            accounts.setText(account.id, "msisdn", msisdn);
        if (request.has_param("followTime"))
            accounts.setInteger(account.id, "follow_seconds", std::stoi(follow));
        if (request.has_param("mail"))
            accounts.setText(account.id, "mail", mail);
        if (request.has_param("password")) {
            accounts.setPasswordHash(account.id, passwordHash);
            // Whoever knew the old password is logged out everywhere else.
            accounts.endOtherSessions(account.id, field(request, "skey"));
        }
        if (request.has_param("givenName"))
            accounts.setText(account.id, "given_name", name);
        if (request.has_param("ss"))
            accounts.setInteger(account.id, "sound", std::stoi(sound));
    });
    // Built after the transaction, so that the answer is made from the saved values.
    XmlElement answer = sessionAnswer(context, account.id);
    // The session element is added only when akey was sent. It repeats the caller's skey and
    // carries either the newly issued auto-login key or, after a delete, an empty one.
    if (akey == "new" || akey == "delete") {
        XmlElement session("session");
        session.set("skey", field(request, "skey"));
        if (akey == "new")
            session.set("akey", accounts.issueAutoLoginKey(account.id));
        else {
            accounts.dropAutoLoginKey(account.id);
            session.set("akey", "");
        }
        answer.add(session);
    }
    sendAnswer(response, answer);
}

void profile(ServiceContext& context, const httplib::Request& request,
             httplib::Response& response) {
    std::string action = field(request, "action");
    // Must come before requireSession, since someone registering has no account or session yet.
    if (action == "register") {
        registerAccount(context, request, response);
        return;
    }
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    if (action == "auth")
        authorise(context, *account, request, response);
    else if (action == "resendauth")
        resendPin(context, *account, response);
    else if (action == "save")
        save(context, *account, request, response);
    else
        sendAnswer(response, refusal(rc::badField, "unknown action"));
}

} // namespace

void registerProfilePage(httplib::Server& server, ServiceContext& context) {
    server.Post("/app/profile.asp",
                page(context, "profile.asp", [&context](const auto& request, auto& response) {
                    profile(context, request, response);
                }));
}
