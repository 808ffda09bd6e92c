#include "platform/qt/CredentialsDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Answers the dialog as a person would, once it is on screen.
void whenShown(CredentialsDialog& dialog, std::function<void()> answer) {
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, answer] {
        if (!dialog.isVisible())
            return;
        poll->deleteLater();
        answer();
    });
    poll->start(1);
}

void type(CredentialsDialog& dialog, const char* user, const char* password) {
    dialog.findChild<QLineEdit*>("user")->setText(user);
    dialog.findChild<QLineEdit*>("password")->setText(password);
}

QString question(CredentialsDialog& dialog) {
    QString all;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        all += label->text() + "\n";
    return all;
}

TEST(CredentialsDialog, GivesTheTypedAnswerAndForgetsThePassword) {
    CredentialsDialog dialog;
    QString shown;
    whenShown(dialog, [&] {
        shown = question(dialog);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("user")->text(), "old name");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
        type(dialog, "ann", "s3cret&=x");
        dialog.accept();
    });
    std::string user = "old name", password;
    EXPECT_TRUE(dialog.ask("127.0.0.1:8080", false, user, password));
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "s3cret&=x");
    EXPECT_TRUE(shown.contains("127.0.0.1:8080"));
    EXPECT_FALSE(shown.contains("proxy"));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("password")->text().isEmpty());
}

TEST(CredentialsDialog, DecliningLeavesTheCallersValues) {
    CredentialsDialog dialog;
    QString shown;
    whenShown(dialog, [&] {
        shown = question(dialog);
        type(dialog, "bob", "typed");
        dialog.reject();
    });
    std::string user = "ann", password = "before";
    EXPECT_FALSE(dialog.ask("zup.example", true, user, password));
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "before");
    EXPECT_TRUE(shown.contains("proxy"));
    EXPECT_TRUE(shown.contains("zup.example"));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("password")->text().isEmpty());
}

TEST(CredentialsDialog, AsksOnTheUserInterfaceThreadForARequestThread) {
    CredentialsDialog dialog;
    whenShown(dialog, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        type(dialog, "carol", "pw");
        dialog.accept();
    });
    QEventLoop loop;
    std::string user, password;
    bool answered = false;
    std::thread request([&] {
        answered = dialog.ask("127.0.0.1", false, user, password);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    request.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(user, "carol");
    EXPECT_EQ(password, "pw");
}

TEST(CredentialsDialog, AnAbandonedRequestClosesThePrompt) {
    CredentialsDialog dialog;
    std::atomic<bool> abandoned = false;
    whenShown(dialog, [&] {
        type(dialog, "dave", "pw");
        abandoned = true;
    });
    std::string user, password;
    EXPECT_FALSE(dialog.ask("127.0.0.1", false, user, password, [&] { return abandoned.load(); }));
    EXPECT_TRUE(user.empty());
    EXPECT_TRUE(password.empty());
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
