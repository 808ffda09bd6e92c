/*
 * Puts a blocking question to the user from whichever thread needs the answer. ask() brings the
 * call to the dialog's own thread, where askHere() fills the widgets, runs the modal loop and
 * copies the answer out. The same widgets serve each question, so askHere() resets them before
 * exec().
 */
#include "platform/qt/CredentialsDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int abandonCheckMs = 100;

} // namespace

CredentialsDialog::CredentialsDialog(QWidget* parent)
    : QDialog(parent), question_(new QLabel(this)), user_(new QLineEdit(this)),
      password_(new QLineEdit(this)) {
    setWindowTitle("pelmix");
    question_->setWordWrap(true);
    user_->setObjectName("user");
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->addRow("user name:", user_);
    fields->addRow("password:", password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

bool CredentialsDialog::ask(const std::string& realmOrHost, bool proxy, std::string& user,
                            std::string& password, const std::function<bool()>& abandoned) {
    // A blocking queued call to the current thread would wait for itself forever.
    if (QThread::currentThread() == thread())
        return askHere(realmOrHost, proxy, user, password, abandoned);
    // During shutdown the event loop may no longer take the queued call, and the caller would
    // never wake.
    if (QCoreApplication::closingDown())
        return false;
    bool answered = false;
    // Capturing by reference works because this thread waits until the lambda has returned.
    QMetaObject::invokeMethod(
        this, [&] { answered = askHere(realmOrHost, proxy, user, password, abandoned); },
        Qt::BlockingQueuedConnection);
    return answered;
}

bool CredentialsDialog::askHere(const std::string& realmOrHost, bool proxy, std::string& user,
                                std::string& password, const std::function<bool()>& abandoned) {
    const QString asker = QString::fromStdString(realmOrHost);
    question_->setText(
        proxy ? QString("the proxy asks for a user name and password\nto reach %1").arg(asker)
              : QString("%1 asks for a user name and password").arg(asker));
    user_->setText(QString::fromStdString(user));
    password_->clear();
    (user.empty() ? user_ : password_)->setFocus();

    // The timer is local and ends with this call, so its reference to abandoned does not outlive
    // the argument. abandoned() runs on the dialog's thread.
    QTimer abandonCheck;
    if (abandoned) {
        connect(&abandonCheck, &QTimer::timeout, this, [this, &abandoned] {
            if (abandoned())
                reject();
        });
        abandonCheck.start(abandonCheckMs);
    }
    // abandoned() is asked once more, as it may have turned true after the last 100 ms tick and
    // before the click on OK.
    const bool accepted = exec() == QDialog::Accepted && !(abandoned && abandoned());
    if (accepted) {
        user = user_->text().toStdString();
        password = password_->text().toStdString();
    }
    password_->clear();
    return accepted;
}
