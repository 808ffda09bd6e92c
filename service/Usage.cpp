/*
 * Holds the help text as one string literal and hands out a pointer to it. The text keeps a fixed
 * order: the ways to call zupd, the options of serve, the two lines serve prints on start, and the
 * admin commands. Nothing is filled in at run time, so the ports, delays and other defaults named
 * here are plain words, and a change to a default, an option or a command has to be written here
 * by hand as well. With the default poll period of 10, the three periods that decide who is online
 * come to 30 seconds.
 */
#include "Usage.h"

// The raw string literal keeps line breaks, quotes and leading spaces just as typed, so the column
// layout here is the layout on the terminal. It starts right after the opening bracket, which
// avoids a blank first line, and ends with a newline, so a caller need not add one. A closing
// bracket followed directly by a double quote would end the literal early; a quote before the
// bracket, as after TEXT N, does no harm. The pointer is to static storage: it stays valid for the
// whole run and must not be freed.
const char* usageText() {
    return R"(zupd: the local zup service (HTTP and HTTPS pages, SQLite storage).

usage:
  zupd serve [options]          run the service until SIGINT or SIGTERM
  zupd admin [--data DIR | --db FILE] COMMAND ...
                                change the service's data, also while it runs
  zupd --help                   this text

serve options:
  --data DIR          data folder (database, certificates); default $XDG_DATA_HOME/zupd
                      or ~/.local/share/zupd
  --db FILE           database file; default DIR/zupd.db
  --bind ADDRESS      address to listen on; default 127.0.0.1
  --host NAME         host name put into the addresses the service hands out;
                      default the bind address
  --http-port N       plain port; default 8080, 0 picks a free port
  --https-port N      secure port; default 8443, 0 picks a free port
  --cert FILE --key FILE [--ca FILE]
                      use this certificate instead of the service's own CA
  --report-delay MS   delay of each delivery report; default 2000
  --poll-period S     poll interval sent to the client (pt); default 10. An account
                      is online while it polled within the last three periods.
  --pay-delay MS      how long a payment stays "processing"; default 3000
  --stop-on-eof       stop when standard input closes (for a parent that starts zupd)
  --trace-sql FILE    append the SQL text of every statement run to FILE

  On start the service prints two lines:
    http_port=N https_port=N
    ca_file=PATH        (the CA that signed the server certificate)
  The certificate is for 127.0.0.1 and localhost; the CA is made on first start.

admin commands:
  seed-demo                          demo accounts, contacts, echo number, packages,
                                     branding (see the README)
  create-account CN MSISDN [--name NAME] [--dial CODE] [--credits N] [--status S]
                                     a new account (status 1 unless given); the
                                     password is read from standard input
  pin CN                             print the PIN code sent to the account
  notices [CN]                       PIN texts and mailed reminders "sent"
  requests [PAGE] [--last N]         recent requests: method and scheme, page, fields
                                     (secrets masked)
  broadcast TEXT                     post a broadcast notice
  announce-client VERSION FILE [--name NAME]
                                     serve FILE (signed) as client VERSION, under
                                     its own file name or NAME
  announce-module VERSION FILE [--name NAME]
                                     serve FILE (signed) as module VERSION
  branding [--account CN] [--app-name T | --blank-app-name yes] [--img FILE.gif]
           [--img-place tile|centre] [--img-paint combine|paint] [--sys-sig-len N]
                                     the service's branding, or one account's own
                                     (an empty T leaves appName out; blank sends it empty)
  set-signature CN TEXT              the account's signature s0
  set-credits CN N                   credits (-1: unlimited)
  set-status CN S                    status bits (0 PIN, 1 active, 2 receive only,
                                     4 send only, 8 access denied)
  set-subscription CN SECONDS        subscription time left (0: none)
  set-canpay CN N                    canPay: -1 may buy packages, 0 may not
  withdraw-package CODE              the package is no longer on offer
  charges CN                         the package codes of the account's paid
                                     payments, one a line, oldest first
  end-sessions CN                    next request of each session: rc 212
  renew-sessions CN                  next request of each session: rc 206
  age-presence CN SECONDS            the account's sessions last polled SECONDS
                                     earlier (away once past three poll periods)
  idle-sessions CN SECONDS           the account's sessions count as idle SECONDS longer
                                     (after 30 minutes idle a session ends: rc 212)
  forwarded [CN]                     messages forwarded to the mobile while away
  deliver CN SENDER TEXT [--count N] N (default 1) messages from SENDER in the inbox,
                                     MO on the next poll ("TEXT 1" ... "TEXT N")
  fault PAGE KIND [--count N] [--ms N]
                                     the next N (default 1) requests of PAGE (a file
                                     name: poll.asp, session.asp, dsms.asp, pay.asp ...)
                                     get KIND: html, empty, no-response, broken-xml,
                                     delay (the page, its answer N ms late), reset, http500
  clear-faults
  keygen DIR                         make an Ed25519 publisher key pair in DIR
  sign IN OUT --version V [--role program|idle-library] [--signing-key FILE]
       [--product pelmix] [--platform linux-x86_64]
                                     append a signed trailer naming the product,
                                     platform, role (default program) and version
                                     (default key: the demo key in service/keys)
)";
}
