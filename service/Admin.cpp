/*
 * Carries out one administrative command per call of runAdmin. AdminArgs hands out the words and
 * options, and the table in commands() leads from the command's name to a function that works on
 * the Stores. Three commands are handled outside the table: keygen and sign work on files alone
 * and return before the data directory is prepared, while pin needs the directory itself as well
 * as the accounts. Bad input found here is thrown as std::invalid_argument for the caller to
 * report.
 */
#include "Admin.h"

#include "AdminArgs.h"
#include "Clock.h"
#include "DemoData.h"
#include "Handset.h"
#include "Signing.h"
#include "Stores.h"
#include "TextRules.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

// Throws for an unknown login name, so callers use the id without a check of their own. The result
// is a copy and does not follow later changes to the stored account.
Account existing(Stores& stores, const std::string& cn) {
    auto account = stores.accounts.byCn(cn);
    if (!account)
        throw std::invalid_argument("no account " + cn);
    return *account;
}

// The password comes from standard input (a prompt without echo on a terminal): on the command
// line every user of the machine could read it.
std::string readPassword() {
    // Input from a pipe or file gets no prompt and leaves the terminal settings alone.
    bool terminal = isatty(0);
    termios saved{};
    if (terminal) {
        // Prompt and line break go to stderr, which keeps standard output for the command's
        // result.
        std::fputs("password: ", stderr);
        tcgetattr(0, &saved);
        // Echo is switched off in a copy, so that saved still holds the settings to put back after
        // the read.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(0, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(0, TCSANOW, &saved);
        // With echo off the user's Enter does not show, so the line is ended here.
        std::fputs("\n", stderr);
    }
    // getline removes only the line feed; input with CR LF line ends would otherwise leave a
    // carriage return as part of the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}

void createAccount(Stores& stores, AdminArgs& a) {
    NewAccount n;
    n.cn = a.word("login name");
    // The number is typed without a plus, so one is put before it, and no dial code is passed;
    // --dial is only stored with the account. An empty result is refused below.
    n.msisdn = text_rules::normaliseNumber("+" + a.word("mobile number"), "");
    n.givenName = a.option("--name", "");
    n.dialCode = a.option("--dial", "27");
    n.credits = a.integerOption("--credits", 10);
    n.status = static_cast<int>(a.integerOption("--status", 1));
    // The login name doubles as the mail address, which is why it has to look like one below.
    n.mail = n.cn;
    if (!a.optionalWord().empty())
        throw std::invalid_argument("the password is read from standard input, never from the "
                                    "command line");
    a.finish();
    // Asked for only after the arguments have been taken, so a password given on the command line
    // is refused before any prompt appears.
    n.password = readPassword();
    if (!text_rules::looksLikeMail(n.cn) || text_rules::characterCount(n.password) < 4 ||
        n.msisdn.empty())
        throw std::invalid_argument("needs an e-mail address, a password of 4 or more characters "
                                    "and a mobile number in international digits");
    if (stores.accounts.byCn(n.cn) || stores.accounts.byMsisdn(n.msisdn))
        throw std::invalid_argument("the login name or the number is taken");
    stores.accounts.create(n);
    std::printf("created %s\n", n.cn.c_str());
}

// Shared by announce-client and announce-module, which differ only in the setting keys and the
// folder. With version 1.2 and file /tmp/a.bin, announce-module stores the bytes as
// "modules/a.bin", while the file setting holds just "a.bin", without the folder.
void announce(Stores& stores, AdminArgs& a, const char* versionKey, const char* fileKey,
              const char* folder) {
    std::string version = a.word("version");
    std::string path = a.word("file");
    std::string name = a.option("--name", std::filesystem::path(path).filename().string());
    a.finish();
    // The file goes in first and the version last, so the new version is not named before its file
    // is stored.
    stores.settings.putFile(std::string(folder) + name, signing::readFile(path));
    stores.settings.set(fileKey, name);
    stores.settings.set(versionKey, version);
    std::printf("announced %s %s\n", name.c_str(), version.c_str());
}

// The service's branding, or with --account one account's own over it.
void branding(Stores& stores, AdminArgs& a) {
    SettingsStore& s = stores.settings;
    std::optional<int64_t> account;
    // Left empty, the account means the service's own branding. An unknown login name throws here,
    // so a mistyped one cannot change the branding of the whole service instead.
    if (a.has("--account"))
        account = existing(stores, a.option("--account", "")).id;
    auto set = [&](const char* name, const std::string& value) {
        s.setBranding(account, name, value);
    };
    if (a.has("--app-name")) {
        set(setting::appName, a.option("--app-name", ""));
        set(setting::appNameBlank, "0");
    }
    // The flag marks the name as blank on purpose, and --app-name resets it to 0. When both
    // options are given, this block runs later and the blank name wins.
    if (a.has("--blank-app-name")) {
        // The value is dropped; the call is there only for its effect on the arguments.
        a.option("--blank-app-name", "");
        set(setting::appName, "");
        set(setting::appNameBlank, "1");
    }
    if (a.has("--img-place"))
        set(setting::imgPlace, a.option("--img-place", ""));
    if (a.has("--img-paint"))
        set(setting::imgPaint, a.option("--img-paint", ""));
    if (a.has("--sys-sig-len"))
        set(setting::sysSigLen, std::to_string(a.integerOption("--sys-sig-len", 0)));
    if (a.has("--img")) {
        // An empty path takes the image away by storing an empty URL. Otherwise only the last part
        // of the path counts: /tmp/logo.gif is stored as "img/logo.gif" and its URL becomes
        // "/app/img/logo.gif". Images with the same file name therefore share one stored file,
        // whichever account they are set for.
        std::string path = a.option("--img", "");
        if (path.empty()) {
            set(setting::imgURL, "");
        } else {
            std::string name = std::filesystem::path(path).filename().string();
            s.putFile("img/" + name, signing::readFile(path));
            set(setting::imgURL, "/app/img/" + name);
        }
    }
    a.finish();
}

void fault(Stores& stores, AdminArgs& a) {
    std::string pageName = a.word("page");
    // An unknown name gives an empty value, which is checked below before anything is injected.
    auto kind = faultKindFromName(a.word("kind"));
    int count = static_cast<int>(a.integerOption("--count", 1));
    int millis = static_cast<int>(a.integerOption("--ms", 3000));
    a.finish();
    if (!kind)
        throw std::invalid_argument("unknown fault kind (see zupd --help)");
    stores.faults.inject(pageName, Fault{*kind, millis}, count);
}

// Messages from a number straight into an account's inbox, as if sent to its number: a test
// gets thousands of them at once.
void deliver(Stores& stores, AdminArgs& a) {
    Account account = existing(stores, a.word("login name"));
    std::string sender = a.word("sender number");
    std::string text = a.word("text");
    int64_t count = a.integerOption("--count", 1);
    a.finish();
    // Zero or a negative count would skip the loop below and look like success.
    if (count < 1)
        throw std::invalid_argument("--count must be at least 1");
    // Taken once, so all messages of one call carry the same time.
    int64_t now = clock_text::nowMs();
    // One transaction around the loop, so that thousands of messages cost a single commit.
    stores.db.transaction([&] {
        // Counting starts at 1 because the number becomes part of the text: "hi" with --count 3
        // gives "hi 1", "hi 2" and "hi 3", while a single message keeps its text unchanged.
        for (int64_t i = 1; i <= count; ++i)
            stores.messages.deliver(account.id, sender,
                                    count == 1 ? text : text + " " + std::to_string(i), "0", now,
                                    false);
    });
}

void printEntries(const std::vector<JournalEntry>& entries) {
    for (const auto& e : entries)
        std::printf("%s\t%s\t%s\t%s\n", e.mdt.c_str(), e.who.c_str(), e.kind.c_str(),
                    e.text.c_str());
}

using Command = std::function<void(Stores&, AdminArgs&)>;

// "<name> LOGIN VALUE": stores the value, as convert makes it, in one column of the account.
Command setAccountInteger(
    const char* column, const char* valueName,
    int64_t (*convert)(int64_t) = [](int64_t value) { return value; }) {
    // The lambda copies the pointers, not the characters, and lives in a static table, so column
    // and valueName must be string literals or last as long. convert runs with each command, not
    // when the table is built.
    return [=](Stores& s, AdminArgs& a) {
        Account account = existing(s, a.word("login name"));
        int64_t value = a.integerWord(valueName);
        a.finish();
        s.accounts.setInteger(account.id, column, convert(value));
    };
}

const std::map<std::string, Command>& commands() {
    // Built on the first call and kept, so the iterators runAdmin gets from separate calls belong
    // to the same map and may be compared.
    static const std::map<std::string, Command> table = {
        {"seed-demo",
         [](Stores& s, AdminArgs& a) {
             a.finish();
             seedDemoData(s);
             std::printf("demo data ready\n");
         }},
        {"create-account", createAccount},
        {"notices",
         [](Stores& s, AdminArgs& a) {
             std::string cn = a.optionalWord();
             a.finish();
             printEntries(s.journal.notices(cn));
         }},
        {"requests",
         [](Stores& s, AdminArgs& a) {
             std::string pageName = a.optionalWord();
             int last = static_cast<int>(a.integerOption("--last", 50));
             a.finish();
             printEntries(s.journal.requests(pageName, last));
         }},
        {"broadcast",
         [](Stores& s, AdminArgs& a) {
             std::string text = a.word("text");
             a.finish();
             s.settings.postBroadcast(clock_text::nowMdt(), text);
         }},
        {"announce-client",
         [](Stores& s, AdminArgs& a) {
             announce(s, a, setting::clientVersion, setting::clientFile, "");
         }},
        {"announce-module",
         [](Stores& s, AdminArgs& a) {
             announce(s, a, setting::moduleVersion, setting::moduleFile, "modules/");
         }},
        {"branding", branding},
        {"set-credits", setAccountInteger("credits", "credits")},
        {"set-status", setAccountInteger("status", "status")},
        {"set-canpay", setAccountInteger("can_pay", "canPay")},
        {"withdraw-package",
         [](Stores& s, AdminArgs& a) {
             std::string code = a.word("package code");
             a.finish();
             // The whole list is read, thinned out and written back. A code that matches no
             // package leaves the list as it was, without a message.
             std::vector<Package> offered = s.payments.packages();
             std::erase_if(offered, [&](const Package& p) { return p.code == code; });
             s.payments.replacePackages(offered);
         }},
        {"charges",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             a.finish();
             for (const std::string& code : s.payments.charges(account.id))
                 std::printf("%s\n", code.c_str());
         }},
        {"set-signature",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             std::string text = a.word("signature");
             a.finish();
             s.accounts.setText(account.id, "s0", text);
         }},
        {"set-subscription", setAccountInteger("sub_expires_at", "seconds",
                                               [](int64_t seconds) -> int64_t {
                                                   // Turns a duration into the unix time at which it
                                                   // ends: 3600 given at 1000000 stores 1003600. Zero
                                                   // or less stores 0, which means no subscription.
                                                   return seconds > 0 ? time(nullptr) + seconds : 0;
                                               })},
        {"end-sessions",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             a.finish();
             std::printf("%d sessions ended\n", s.accounts.markSessions(account.id, "ended"));
         }},
        {"idle-sessions",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             int64_t seconds = a.integerWord("seconds");
             a.finish();
             // AccountStore::sessionIdleMs equals 1800 seconds, so a larger value takes even a
             // session used just now past the limit.
             std::printf("%d sessions aged\n", s.accounts.idleSessions(account.id, seconds));
         }},
        {"renew-sessions",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             a.finish();
             std::printf("%d sessions to renew\n", s.accounts.markSessions(account.id, "renew"));
         }},
        {"age-presence",
         [](Stores& s, AdminArgs& a) {
             Account account = existing(s, a.word("login name"));
             int64_t seconds = a.integerWord("seconds");
             a.finish();
             // agePolls counts in milliseconds, unlike idleSessions above: 60 seconds are passed
             // as 60000.
             std::printf("%d sessions aged\n", s.accounts.agePolls(account.id, seconds * 1000));
         }},
        {"forwarded",
         [](Stores& s, AdminArgs& a) {
             std::string cn = a.optionalWord();
             a.finish();
             for (const auto& m : s.messages.forwarded(cn))
                 std::printf("%s\t%s\t%s\t%s\n", m.mdt.c_str(), m.cn.c_str(), m.sender.c_str(),
                             m.body.c_str());
         }},
        {"fault", fault},
        {"deliver", deliver},
        {"clear-faults",
         [](Stores& s, AdminArgs& a) {
             a.finish();
             s.faults.clear();
         }},
    };
    return table;
}

} // namespace

int runAdmin(const ServeOptions& options, const std::vector<std::string>& args,
             const std::string& defaultKeyDir) {
    AdminArgs a(args);
    std::string command = a.word("command");
    // Signing needs no database.
    if (command == "keygen") {
        std::string dir = a.word("folder");
        a.finish();
        signing::makeKeyPair(dir);
        return 0;
    }
    if (command == "sign") {
        std::string in = a.word("input file");
        std::string out = a.word("output file");
        std::string key = a.option("--signing-key", defaultKeyDir + "/demo-publisher.key");
        signing::Manifest manifest;
        manifest.role = a.option("--role", "program");
        manifest.version = a.option("--version", "");
        // Product and platform fall back to what a new Manifest holds. The version has no such
        // default and is refused below when empty.
        manifest.product = a.option("--product", manifest.product);
        manifest.platform = a.option("--platform", manifest.platform);
        a.finish();
        if (manifest.version.empty())
            throw std::invalid_argument("sign needs --version (the version the file says it is)");
        signing::writeFile(out, signing::sign(signing::readFile(in), manifest, key));
        return 0;
    }
    // Looked up before the data directory is prepared, so a mistyped command throws without
    // touching it. pin passes although the table lacks it, because the table's functions receive
    // the stores but not the data directory.
    auto found = commands().find(command);
    if (found == commands().end() && command != "pin")
        throw std::invalid_argument("unknown admin command " + command + " (see zupd --help)");
    // prepareDataDir works on a copy, as the caller's options are const; the paths used from here
    // on are read from that copy.
    ServeOptions o = options;
    prepareDataDir(o);
    Stores stores(o.dbPath);
    if (command == "pin") {
        Account account = existing(stores, a.word("login name"));
        a.finish();
        // Only a pending PIN is shown: one used or blocked is over.
        std::printf("%s\n",
                    account.pin.empty() ? "" : handset::lastPin(o.dataDir, account.cn).c_str());
        return 0;
    }
    // found is a real entry here: only pin gets past the check above without one, and it has
    // already returned.
    found->second(stores, a);
    return 0;
}
