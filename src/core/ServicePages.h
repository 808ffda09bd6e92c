#pragma once

#include "core/String.h"

// Every address the client builds for the service, in one place. Values that a user typed are
// percent-encoded by the caller where the page's exchange says so.
namespace pages {

// Home host pages: login, logout and the password mail.
String session(const String& homeHost);
String emailPassword(const String& homeHost, const String& encodedCn);
String registration(const String& homeHost);

// Server base and directory pages.
String poll(const String& base, const String& directory);
String sendMessage(const String& base, const String& directory);
String inbox(const String& base, const String& directory);
String outbox(const String& base, const String& directory);
String contacts(const String& base, const String& directory);
String profile(const String& base, const String& directory);
String packages(const String& base, const String& directory);
String buy(const String& base, const String& directory);
String branding(const String& base, const String& directory);

// The secure payment site named by the buy answer.
String validate(const String& secureSite);
String pay(const String& secureSite);
String paymentPoll(const String& secureSite, const String& tkey);

// The same page over TLS on the same host. A port that the host names is its plain one, so it
// goes and the secure port applies.
String overTls(const String& url);

// Downloads and the help pages in the browser.
String module(const String& homeHost, const String& fileName);
String help(const String& base, unsigned helpId, const String& encodedCn,
            const String& encodedSkey);

} // namespace pages
