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

LoginPanel& ServiceFixture::loginPanel() {
    return *main().loginPanel();
}

QLineEdit* ServiceFixture::emailEdit() {
    return qobject_cast<QLineEdit*>(loginPanel().control(LoginPanel::emailId));
}

QLineEdit* ServiceFixture::passwordEdit() {
    return qobject_cast<QLineEdit*>(loginPanel().control(LoginPanel::passwordId));
}

BusyButton* ServiceFixture::loginButton() {
    return qobject_cast<BusyButton*>(loginPanel().control(LoginPanel::loginId));
}

void ServiceFixture::typeLogin(const std::string& cn, const std::string& password) {
    for (auto [edit, text] : {std::pair{emailEdit(), cn}, std::pair{passwordEdit(), password}}) {
        edit->setFocus();
        edit->selectAll();
        if (text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, QString::fromStdString(text));
    }
}

void ServiceFixture::pressLogin() {
    loginButton()->click();
    pump();
}

void ServiceFixture::pressEnterInPassword() {
    passwordEdit()->setFocus();
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    pump();
}

bool ServiceFixture::waitForIdle() {
    // The login's and poll's completions handled, then whatever they set off (the contacts
    // and messages that a login loads, say) finished too.
    return settled({&loginPanel().worker(), &main().worker(MainWindow::PollWorker)}) &&
           waitFor([this] { return main().requestsInFlight() == 0; },
                   "no request in flight after the login");
}

bool ServiceFixture::logInAs(const std::string& cn, const std::string& password) {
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
