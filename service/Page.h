#pragma once

#include "Account.h"
#include "ServiceContext.h"
#include "XmlElement.h"

#include <functional>
#include <httplib.h>
#include <optional>
#include <string>

using PageHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Wraps a page's handler with what every page does: injected faults, the size limit on a
// request, the refusal of control characters, the request journal (secrets masked) and an
// envelope answer for unexpected errors.
httplib::Server::Handler page(ServiceContext& context, std::string name, PageHandler handler);

// A form or query value (page() has refused control characters other than tab and line breaks).
std::string field(const httplib::Request& request, const char* key);
void sendAnswer(httplib::Response& response, const XmlElement& answer);
// Answers, and runs delivered once all of the answer but its last byte went out to a peer still
// connected.
void sendAnswerThen(httplib::Response& response, const XmlElement& answer,
                    std::function<void()> delivered);

// The account of a valid session named by the request's cn and skey. Otherwise answers with
// rc 212 (no such session, or ended) or rc 206 (renew) and returns nothing.
std::optional<Account> requireSession(ServiceContext& context, const httplib::Request& request,
                                      httplib::Response& response);

// The account element for an answer, read afresh from the store.
XmlElement currentAccount(ServiceContext& context, int64_t accountId);
// The plain answer of a page for a logged-in user: rc 0, pt and the account.
XmlElement sessionAnswer(ServiceContext& context, int64_t accountId);
