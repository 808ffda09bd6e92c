/*
 * Tests what zupd serves besides messaging, and its command line: branding answers, help pages,
 * signed downloads and admin commands. Most tests change something with an admin command and then
 * read the effect from the running service over HTTP, without a restart. The download test checks
 * the signature for itself with libsodium. Tests that need an exit code call runProgram directly,
 * while the others use the Zupd helper and look at its output.
 */
#include "Zupd.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The publisher check a client makes: the Ed25519 signature of everything before the last 72
// bytes (signature and "zupsig02").
bool signedByDemoKey(const std::string& bytes) {
    std::string hex = readFile(std::string(ZUPD_KEY_DIR) + "/demo-publisher.pub");
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    // The order matters: the size is tested before the compare, as size() - 8 would wrap around on
    // a shorter input. It also keeps the subtraction of 72 below from wrapping.
    if (sodium_init() < 0 ||
        sodium_hex2bin(key, sizeof key, hex.data(), hex.size(), "\n", nullptr, nullptr) != 0 ||
        bytes.size() < 72 || bytes.compare(bytes.size() - 8, 8, "zupsig02") != 0)
        return false;
    // The 72 bytes are a 64-byte signature and the 8-byte marker. In a file of 172 bytes, the
    // first 100 are signed, the signature starts at offset 100 and the marker at 164.
    size_t signedPart = bytes.size() - 72;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(bytes.data() + signedPart),
               reinterpret_cast<const unsigned char*>(bytes.data()), signedPart, key) == 0;
}

TEST(Branding, AnswerAndImage) {
    Zupd zupd;
    std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    Reply r = zupd.post("/app/branding.asp", session);
    ASSERT_EQ(r.rc(), "0") << r.body;
    EXPECT_STREQ(r.find("appName").text().get(), "zup demo");
    std::string image = r.find("imgURL").text().get();
    // The image address must be absolute and point at this server. Its base is cut off again
    // below, since get() is given the path.
    std::string base = "http://127.0.0.1:" + std::to_string(zupd.httpPort());
    ASSERT_EQ(image, base + "/app/img/brand.gif");
    EXPECT_STREQ(r.find("imgPlace").text().get(), "tile");
    EXPECT_STREQ(r.find("imgPaint").text().get(), "combine");
    EXPECT_STREQ(r.find("sysSigLen").text().get(), "0");
    Reply gif = zupd.get(image.substr(base.size()));
    EXPECT_EQ(gif.status, 200);
    EXPECT_EQ(gif.body.substr(0, 6), "GIF89a");

    // Changes the branding while the service runs; the next answers have to show it. An empty name
    // removes the appName element altogether.
    zupd.admin({"branding", "--app-name", "", "--img-place", "centre", "--sys-sig-len", "12"});
    Reply changed = zupd.post("/app/branding.asp", session);
    EXPECT_TRUE(changed.find("appName").empty()) << "no name: the client's own";
    EXPECT_STREQ(changed.find("imgPlace").text().get(), "centre");
    EXPECT_STREQ(changed.find("sysSigLen").text().get(), "12");
    // The 12 characters of the system signature come off the room for text: 148 and 12 make 160.
    EXPECT_STREQ(
        zupd.get("/app/poll.asp?" + session).find("Signatures").attribute("maxMsgLen").value(),
        "148")
        << "the account's length agrees with the branding's";
    // Branding is tied to a session, and one made up on the spot is refused.
    EXPECT_EQ(zupd.post("/app/branding.asp", "cn=a&skey=b").rc(), "212");
}

// Ann's branding is laid over the service's field by field: what she sets wins, and imgPlace,
// which she does not set, still comes from the service. Ben's answers must stay as they were.
TEST(Branding, AnAccountsOwnBrandingGoesOverTheServices) {
    Zupd zupd;
    const std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    const std::string ben = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));
    zupd.admin({"branding", "--account", demo::ann, "--app-name", "acme", "--img-paint", "paint",
                "--sys-sig-len", "10"});
    // Her own signature counts as well: 10 for the system signature, 5 for "Ann K" and the 145
    // expected below make 160.
    zupd.admin({"set-signature", demo::ann, "Ann K"});
    Reply own = zupd.post("/app/branding.asp", ann);
    EXPECT_STREQ(own.find("appName").text().get(), "acme");
    EXPECT_STREQ(own.find("imgPaint").text().get(), "paint");
    EXPECT_STREQ(own.find("imgPlace").text().get(), "tile") << "the service's";
    EXPECT_STREQ(zupd.get("/app/poll.asp?" + ann).find("Signatures").attribute("maxMsgLen").value(),
                 "145");
    Reply other = zupd.post("/app/branding.asp", ben);
    EXPECT_STREQ(other.find("appName").text().get(), "zup demo");
    EXPECT_STREQ(other.find("sysSigLen").text().get(), "0");

    zupd.admin({"branding", "--account", demo::ann, "--blank-app-name", "yes"});
    Reply blank = zupd.post("/app/branding.asp", ann);
    // An element that is there but empty differs from a missing one, which leaves the client its
    // own name. The assertion tells the two apart, as the text alone reads as empty in both cases.
    ASSERT_FALSE(blank.find("appName").empty()) << blank.body;
    EXPECT_STREQ(blank.find("appName").text().get(), "");
}

TEST(Help, PagesForTermsAndCardCode) {
    Zupd zupd;
    // The last id stands for one with no page of its own: it gets the general help with status
    // 200, not an error. The session values in the request are made up, so the pages need no
    // login.
    struct Case {
        const char* id;
        const char* title;
    } cases[] = {{"1027", "terms and conditions"},
                 {"1051", "what's this?"},
                 {"129", "mobiles"},
                 {"99999", "zup help"}};
    for (const auto& c : cases) {
        Reply r = zupd.get(std::string("/help/redir.asp?id=") + c.id + "&cn=x&skey=y");
        EXPECT_EQ(r.status, 200) << c.id;
        EXPECT_NE(r.body.find(std::string("<h1>") + c.title + "</h1>"), std::string::npos) << c.id;
    }
}

TEST(Downloads, SignedFilesAreServedByteForByte) {
    Zupd zupd;
    std::string plain = zupd.dataDir() + "/module.bin";
    std::string module = zupd.dataDir() + "/zupfollow.so";
    // The length is passed because the text contains a zero byte that would otherwise end it, and
    // the literal is split because the E would be read as part of the hex escape. The temporary
    // stream closes at the end of the statement, so the file is complete before it is signed.
    std::ofstream(plain, std::ios::binary) << std::string("\x7f"
                                                          "ELF\0\x01 module",
                                                          12);
    zupd.admin({"sign", plain, module, "--role", "idle-library", "--version", "1.2.0.1"});
    std::string bytes = readFile(module);
    EXPECT_TRUE(signedByDemoKey(bytes));
    // The manifest starts right after the file's 12 bytes and lies before the signature, so the
    // signature covers it too.
    const std::string manifest =
        "product=pelmix\nplatform=linux-x86_64\nrole=idle-library\nversion=1.2.0.1\n";
    EXPECT_EQ(bytes.substr(0, 12 + manifest.size()), std::string("\x7f"
                                                                 "ELF\0\x01 module",
                                                                 12) +
                                                         manifest)
        << "the file, then what it says of itself";
    std::string tampered = bytes;
    // One flipped bit turns the E into a D. Length and marker stay valid, so the signature check
    // itself has to refuse the file.
    tampered[1] ^= 1;
    EXPECT_FALSE(signedByDemoKey(tampered));

    zupd.admin({"announce-module", "1.2.0.1", module});
    Reply r = zupd.get("/app/down/ver 1.1/modules/zupfollow.so");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, bytes);
    // The same file announced as a client is served from the folder itself, while modules go under
    // modules/.
    zupd.admin({"announce-client", "2.3.0.0", module});
    EXPECT_EQ(zupd.get("/app/down/ver 1.1/zupfollow.so").body, bytes);
    // With --name the file is served under that name instead of its own.
    zupd.admin({"announce-module", "1.2.0.2", module, "--name", "renamed.so"});
    EXPECT_EQ(zupd.get("/app/down/ver 1.1/modules/renamed.so").body, bytes);
    EXPECT_NE(zupd.get("/app/poll.asp?av=2.2.5.1&d1v=1.1.0.1").body.find("modules/renamed.so"),
              std::string::npos);
    Reply missing = zupd.get("/app/down/ver 1.1/modules/other.so");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("<html>"), std::string::npos);
}

TEST(Admin, HelpAndBadCommands) {
    RunResult help = runProgram({ZUPD_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"seed-demo", "fault", "announce-module", "--report-delay", "sign"})
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    // Exit code 2 stands for an unknown command, a port that is not a number and, below, an admin
    // command that names an unknown account or fault.
    EXPECT_EQ(runProgram({ZUPD_PATH, "dance"}).exitCode, 2);
    EXPECT_EQ(runProgram({ZUPD_PATH, "serve", "--http-port", "http"}).exitCode, 2);
    Zupd zupd;
    EXPECT_EQ(
        runProgram({ZUPD_PATH, "admin", "--data", zupd.dataDir(), "pin", "no@one.test"}).exitCode,
        2);
    EXPECT_EQ(runProgram({ZUPD_PATH, "admin", "--data", zupd.dataDir(), "fault", "poll.asp", "x"})
                  .exitCode,
              2);
}

TEST(Admin, RequestJournalMasksSecrets) {
    Zupd zupd;
    zupd.login(demo::ann, demo::annPassword);
    std::string journal = zupd.admin({"requests", "session.asp"});
    // The login name stays readable while the password is starred out. The last check looks for
    // the password anywhere in the journal, not just after its field name.
    EXPECT_NE(journal.find("cn=" + demo::ann), std::string::npos) << journal;
    EXPECT_NE(journal.find("passwd=***"), std::string::npos) << journal;
    EXPECT_EQ(journal.find(demo::annPassword), std::string::npos) << journal;
}

TEST(Admin, CreateAccountReadsThePasswordFromStandardInputThenLogsIn) {
    Zupd zupd({}, false);
    // The second argument is the standard input. Its line break ends the password and is not part
    // of it, as the login below shows.
    zupd.admin({"create-account", "dee@zup.test", "27831239999", "--name", "Dee", "--credits", "3"},
               "dee-pass\n");
    std::string skey = zupd.login("dee@zup.test", "dee-pass");
    ASSERT_FALSE(skey.empty());
    Reply poll = zupd.get("/app/poll.asp?" + sessionOf("dee@zup.test", skey));
    EXPECT_STREQ(poll.find("Account").attribute("credits").value(), "3");
    EXPECT_STREQ(poll.find("Account").attribute("givenName").value(), "Dee");
    // The number and the password are new, so the login name is the one thing that clashes.
    EXPECT_EQ(runProgram({ZUPD_PATH, "admin", "--data", zupd.dataDir(), "create-account",
                          "dee@zup.test", "27831238888"},
                         "other\n")
                  .exitCode,
              2)
        << "the login name is taken";
    EXPECT_EQ(runProgram({ZUPD_PATH, "admin", "--data", zupd.dataDir(), "create-account",
                          "eve@zup.test", "eve-pass", "27831237777"})
                  .exitCode,
              2)
        << "a password on the command line is refused";
    // The exit code alone would not show whether an account was made before the refusal; the
    // failed login does.
    EXPECT_TRUE(zupd.login("eve@zup.test", "eve-pass").empty());
}

} // namespace
