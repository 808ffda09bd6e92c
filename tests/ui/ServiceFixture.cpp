#include "ServiceFixture.h"

#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"

#include <QLineEdit>
#include <QTest>

#include <sstream>

void ServiceFixture::SetUp() {
    zupd = std::make_unique<Zupd>(serveOptions);
    endpoint.homeHost = "127.0.0.1";
    endpoint.plainPort = static_cast<unsigned>(zupd->httpPort());
    endpoint.securePort = static_cast<unsigned>(zupd->httpsPort());
    String error;
    ASSERT_TRUE(endpoint.setExtraCaFile(String(zupd->caFile()), error)) << error.text();
    // Loopback is all a test has; the program must still think it is online.
    network.force(true);
    beforeStart();
    startApplication();
}

void ServiceFixture::TearDown() {
    AppFixture::TearDown();
    zupd.reset();
}

bool ServiceFixture::waitForIdle() {
    // The login's and poll's completions handled, then whatever they set off (the contacts
    // and messages that a login loads, say) finished too.
    return settled({&loginPanel().worker(), &main().worker(MainWindow::PollWorker)}) &&
           waitFor([this] { return main().requestsInFlight() == 0; },
                   "no request in flight after the login");
}

bool ServiceFixture::logInAs(const std::string& cn, const std::string& password) {
    // The logout before (if any) has ended: a press while its exchange runs is not taken.
    if (!settled(loginPanel().worker()))
        return false;
    typeLogin(cn, password);
    pressLogin();
    const bool shown = waitFor(
        [this] {
            return main().sessionState() == 1 && (shownPanel() == 115 || shownPanel() == 118);
        },
        "the first panel after logging in as " + cn);
    return shown && waitForIdle();
}

std::vector<std::string> ServiceFixture::requests(const std::string& page) {
    std::istringstream lines(zupd->admin({"requests", page}));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            found.push_back(line.substr(line.rfind('\t') + 1));
    }
    return found;
}
