#include "AppFixture.h"

#include "ParsedTree.h"
#include "core/MessageStores.h"
#include "messaging/MessageWindows.h"

#include "session/LoginPanel.h"
#include "shell/BusyButton.h"

#include <QLineEdit>
#include <QTest>

LoginPanel& AppFixture::loginPanel() {
    return *main().loginPanel();
}

QLineEdit* AppFixture::emailEdit() {
    return qobject_cast<QLineEdit*>(loginPanel().control(LoginPanel::emailId));
}

QLineEdit* AppFixture::passwordEdit() {
    return qobject_cast<QLineEdit*>(loginPanel().control(LoginPanel::passwordId));
}

BusyButton* AppFixture::loginButton() {
    return qobject_cast<BusyButton*>(loginPanel().control(LoginPanel::loginId));
}

void AppFixture::typeLogin(const std::string& cn, const std::string& password) {
    for (auto [edit, text] : {std::pair{emailEdit(), cn}, std::pair{passwordEdit(), password}}) {
        edit->setFocus();
        // Selecting everything makes the typed text replace the old content. An empty text types
        // no key, so Delete has to clear the field instead.
        edit->selectAll();
        if (text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, QString::fromStdString(text));
    }
}

void AppFixture::pressLogin() {
    loginButton()->click();
    pump();
}

void AppFixture::pressEnterInPassword() {
    passwordEdit()->setFocus();
    QTest::keyClick(passwordEdit(), Qt::Key_Return);
    pump();
}

MessageViewer* AppFixture::openReceivedMessage() {
    auto message = tree("<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" "
                        "msgID=\"9\">hi</Message>");
    main().messageWindows().openViewer(
        main().messageWindows().messageStores().addIncoming(*message));
    pump();
    const std::vector<MessageViewer*> open = openViewers();
    return open.empty() ? nullptr : open.back();
}
