/*
 * Runs the real credentials dialog with a scripted user and checks what its blocking ask returns.
 * A script is armed first, fires from a timer once the dialog is visible, and fills in, accepts or
 * rejects it. Between them the tests cover acceptance, refusal, a call from another thread and a
 * request given up meanwhile.
 */
#include "window/CredentialsDialog.h"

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
    // Must be set up before ask, which does not return until the prompt is over; the timer fires
    // from the event loop running meanwhile.
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, answer] {
        if (!dialog.isVisible())
            return;
        // Retired before the answer runs, so a script answers one prompt only. Deletion is
        // deferred because the timer is still emitting its signal.
        poll->deleteLater();
        answer();
    });
    poll->start(1);
}

QLineEdit* field(CredentialsDialog& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(name);
}

void type(CredentialsDialog& dialog, const char* user, const char* password) {
    field(dialog, "user")->setText(user);
    field(dialog, "password")->setText(password);
}

QString shownQuestion(CredentialsDialog& dialog) {
    QString all;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        all += label->text() + "\n";
    return all;
}

CredentialsQuestion question(CredentialsQuestion::Asker asker, const char* host) {
    CredentialsQuestion q;
    q.asker = asker;
    q.host = host;
    return q;
}

TEST(CredentialsDialog, GivesTheTypedAnswerAndForgetsThePassword) {
    CredentialsDialog dialog;
    QString shown;
    whenShown(dialog, [&] {
        shown = shownQuestion(dialog);
        EXPECT_EQ(field(dialog, "password")->echoMode(), QLineEdit::Password);
        // The & and = in the password show that the text comes back unchanged, with no form
        // escaping.
        type(dialog, "ann", "s3cret&=x");
        dialog.accept();
    });
    std::optional<Credentials> answer =
        dialog.ask(question(CredentialsQuestion::Asker::Server, "127.0.0.1:8080"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->user, "ann");
    EXPECT_EQ(answer->password, "s3cret&=x");
    EXPECT_TRUE(shown.contains("127.0.0.1:8080"));
    EXPECT_FALSE(shown.contains("proxy"));
    // The dialog object outlives the prompt, so the password must not stay in its field.
    EXPECT_TRUE(field(dialog, "password")->text().isEmpty());
}

TEST(CredentialsDialog, DecliningAnswersNothingAndTheNextQuestionKeepsTheName) {
    CredentialsDialog dialog;
    QString shown;
    whenShown(dialog, [&] {
        shown = shownQuestion(dialog);
        type(dialog, "bob", "typed");
        dialog.reject();
    });
    EXPECT_FALSE(dialog.ask(question(CredentialsQuestion::Asker::Proxy, "zup.example")));
    EXPECT_TRUE(shown.contains("proxy"));
    EXPECT_TRUE(shown.contains("zup.example"));
    EXPECT_TRUE(field(dialog, "password")->text().isEmpty());

    // The same dialog asks again: the name typed before the refusal is offered, although it was
    // never accepted.
    QString nameShown;
    whenShown(dialog, [&] {
        nameShown = field(dialog, "user")->text();
        dialog.reject();
    });
    dialog.ask(question(CredentialsQuestion::Asker::Proxy, "zup.example"));
    EXPECT_EQ(nameShown, "bob");
}

TEST(CredentialsDialog, AsksOnTheUserInterfaceThreadForARequestThread) {
    CredentialsDialog dialog;
    whenShown(dialog, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        type(dialog, "carol", "pw");
        dialog.accept();
    });
    QEventLoop loop;
    std::optional<Credentials> answer;
    // ask blocks the request thread while the loop below lets this thread show the prompt. The
    // quit is queued so that it runs on the loop's own thread, and join comes before answer is
    // read.
    std::thread request([&] {
        answer = dialog.ask(question(CredentialsQuestion::Asker::Server, "127.0.0.1"));
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    request.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->user, "carol");
    EXPECT_EQ(answer->password, "pw");
}

TEST(CredentialsDialog, AnAbandonedRequestClosesThePrompt) {
    CredentialsDialog dialog;
    std::atomic<bool> abandoned = false;
    whenShown(dialog, [&] {
        type(dialog, "dave", "pw");
        abandoned = true;
    });
    CredentialsQuestion q = question(CredentialsQuestion::Asker::Server, "127.0.0.1");
    // The script types but never accepts, so only this callback turning true can end the prompt,
    // and the typed text must not count as an answer.
    q.abandoned = [&] { return abandoned.load(); };
    EXPECT_FALSE(dialog.ask(q));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(field(dialog, "password")->text().isEmpty());
}

} // namespace
