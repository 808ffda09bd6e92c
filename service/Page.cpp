#include "Page.h"

#include "Answer.h"
#include "ConnectionReset.h"
#include "TextRules.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// Compared with the body alone, so parameters in the URL do not count towards it; 65536 bytes
// still pass.
constexpr size_t maxRequestBytes = 64 * 1024;

// Secrets, and the card holder's name and address, which the journal keeps no more than the card.
const std::set<std::string> secretKeys = {"passwd", "password", "akey", "skey",   "tcacc", "ccNum",
                                          "ccCVV2", "ccExpiry", "tkey", "ccName", "ccAddr"};

// Builds the journal's line of key=value pairs. Keys are matched exactly, case included, so a page
// that takes a new secret field must add its name to secretKeys, or the value is journalled as
// sent.
std::string journalFields(const httplib::Request& request) {
    std::string text;
    for (const auto& [key, value] : request.params) {
        if (!text.empty())
            text += '&';
        text += key;
        text += '=';
        // An auto-login key asked for or dropped ("new", "delete") is no secret.
        const bool keyRequest = key == "akey" && (value == "new" || value == "delete");
        // An empty secret stays empty while any other becomes three stars, so the journal shows
        // whether one was given. Other values are cut to 200 bytes with dots after them.
        if (secretKeys.count(key) && !keyRequest)
            text += value.empty() ? "" : "***";
        else
            text += value.size() > 200 ? value.substr(0, 200) + "..." : value;
    }
    return text;
}

// Serves the fault instead of the page; false when the page should still run (a delay, which
// holds the page's answer back once the page has run).
bool serveFault(const Fault& fault, const httplib::Request& request, httplib::Response& response) {
    switch (fault.kind) {
    case Fault::Kind::html:
        response.set_content("<HTML><HEAD><TITLE>Service error</TITLE></HEAD><BODY><H1>Server "
                             "error</H1><P>The page cannot be shown.</P></BODY></HTML>",
                             "text/html");
        return true;
    case Fault::Kind::empty:
        response.set_content("", "text/xml");
        return true;
    case Fault::Kind::noResponse:
        response.set_content("<?xml version=\"1.0\"?><Answer rc=\"0\"><session skey=\"x\"/>"
                             "<Account status=\"1\" credits=\"99\"/></Answer>",
                             "text/xml");
        return true;
    case Fault::Kind::brokenXml:
        response.set_content("<?xml version=\"1.0\"?><Response rc=\"0\"><Account status=\"1\" "
                             "credits=\"9",
                             "text/xml");
        return true;
    case Fault::Kind::delay:
        return false;
    case Fault::Kind::reset:
        resetConnection(request);
        response.set_content("", "text/plain");
        return true;
    case Fault::Kind::http500:
        response.status = 500;
        response.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>",
                             "text/html");
        return true;
    }
    return false;
}

// The first field holding a control character other than tab and line breaks: such a value is
// refused, never cleaned into another one.
const std::string* fieldWithControlCharacter(const httplib::Request& request) {
    // Names are checked along with values. The bytes are taken as unsigned because, where char is
    // signed, those from 0x80 up would be negative, count as below 0x20 and get UTF-8 text
    // refused. The returned pointer refers into request.params and is valid only as long as the
    // request.
    for (const auto& [key, value] : request.params)
        for (unsigned char c : key + value)
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f)
                return &key;
    return nullptr;
}

void runPage(const PageHandler& handler, const httplib::Request& request,
             httplib::Response& response) {
    if (request.body.size() > maxRequestBytes) {
        sendAnswer(response, refusal(rc::tooLarge, "request too large"));
        return;
    }
    if (const std::string* key = fieldWithControlCharacter(request)) {
        sendAnswer(response, refusal(rc::badField, "the field " + key->substr(0, 40) +
                                                       " holds a character that is not "
                                                       "allowed"));
        return;
    }
    handler(request, response);
}

} // namespace

httplib::Server::Handler page(ServiceContext& context, std::string name, PageHandler handler) {
    return [&context, name, handler](const httplib::Request& request, httplib::Response& response) {
        try {
            context.stores.journal.request(request.method, request.ssl ? "https" : "http", name,
                                           journalFields(request));
            const std::optional<Fault> fault = context.stores.faults.take(name);
            if (fault && serveFault(*fault, request, response))
                return;
            runPage(handler, request, response);
            // A slow answer, not a slow page: what the page does happens when the request
            // arrives, as for the requests around it, and not after the client has given up.
            // A stopping zupd does not hold its stop for an answer no one waits for.
            if (fault && fault->kind == Fault::Kind::delay)
                context.stopping.waitFor(std::chrono::milliseconds(fault->millis));
        } catch (const std::exception&) {
            sendAnswer(response, refusal(rc::serviceError, "service error, please try again"));
        }
    };
}

// A missing parameter reads as empty; a handler that must tell the two apart has to use
// has_param().
std::string field(const httplib::Request& request, const char* key) {
    return request.get_param_value(key);
}

void sendAnswer(httplib::Response& response, const XmlElement& answer) {
    response.set_header("Cache-Control", "no-cache");
    response.set_content(answer.str(), "text/xml; charset=utf-8");
}

void sendAnswerThen(httplib::Response& response, const XmlElement& answer,
                    std::function<void()> delivered) {
    response.set_header("Cache-Control", "no-cache");
    // The provider runs after this function has returned, so the bytes are held by a shared
    // pointer that the lambda keeps alive.
    auto bytes = std::make_shared<std::string>(answer.str());
    response.set_content_provider(
        bytes->size(), "text/xml; charset=utf-8",
        [bytes, delivered = std::move(delivered)](size_t offset, size_t length,
                                                  httplib::DataSink& sink) {
            // The last byte goes out after delivered(): a client never holds the whole answer
            // before the record, so its next poll cannot race it. A peer that hung up before
            // (whatever was written reached nobody) gets the same again next time.
            size_t head = length - 1;
            // For an answer of 500 bytes, called with offset 0 and length 500, 499 bytes are
            // written, delivered() runs, and the last byte follows. Returning false stops the
            // sending without running delivered(). The length must be at least 1, or length - 1
            // wraps round.
            if (!sink.write(bytes->data() + offset, head) || !sink.is_writable())
                return false;
            // page() can no longer catch anything here, since the handler has returned. If
            // delivered() throws, the error is printed and the client still gets its last byte.
            try {
                delivered();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zupd: after an answer: %s\n", e.what());
            }
            return sink.write(bytes->data() + offset + head, 1);
        });
}

std::optional<Account> requireSession(ServiceContext& context, const httplib::Request& request,
                                      httplib::Response& response) {
    SessionCheck check =
        context.stores.accounts.checkSession(field(request, "cn"), field(request, "skey"));
    if (check.valid())
        return check.account;
    // Only the renew state has its own code; every other invalid state gets the same sessionEnded
    // answer.
    if (check.state == SessionCheck::State::renew)
        sendAnswer(response, refusal(rc::renewSession, "please log in again"));
    else
        sendAnswer(response,
                   refusal(rc::sessionEnded, "your session has ended\r\nplease log in again"));
    return std::nullopt;
}

XmlElement currentAccount(ServiceContext& context, int64_t accountId) {
    auto account = context.stores.accounts.byId(accountId);
    // The exception reaches the catch in page() and is answered as a service error.
    if (!account)
        throw std::runtime_error("account vanished");
    std::string sysSigLen = context.stores.settings.branding(accountId, setting::sysSigLen, "0");
    // Takes at most three digits, so std::stoi cannot overflow; longer or non-numeric text counts
    // as 0.
    int systemPart =
        text_rules::allDigits(sysSigLen) && sysSigLen.size() < 4 ? std::stoi(sysSigLen) : 0;
    // What remains of 160: with an s0 of 20 bytes and a sysSigLen of 12 it is 160 - 20 - 12 = 128.
    // The size is cast to int first because unsigned arithmetic would wrap below zero.
    return accountElement(*account, 160 - static_cast<int>(account->s0.size()) - systemPart);
}

XmlElement sessionAnswer(ServiceContext& context, int64_t accountId) {
    XmlElement answer = okAnswer();
    answer.set("pt", context.options.pollSeconds);
    answer.add(currentAccount(context, accountId));
    return answer;
}
