/*
 * Puts a login question to the person in a modal dialog and returns the answer to the calling
 * thread. A call on the dialog's own thread goes straight to askHere; one from another thread is
 * queued there and blocks until askHere has filled in the answer. The widgets are built once and
 * reused, so askHere sets the question, password and focus afresh each time.
 */
#include "window/CredentialsDialog.h"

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

CredentialsDialog::CredentialsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("pelmix");
}

// The fields are made on the first question: most runs never see the dialog, and its line
// edits would otherwise lay out their fonts before the program's first window.
void CredentialsDialog::buildFields() {
    question_ = new QLabel(this);
    user_ = new QLineEdit(this);
    password_ = new QLineEdit(this);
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

std::optional<Credentials> CredentialsDialog::ask(const CredentialsQuestion& question) {
    // A blocking queued call to the thread it is made from would deadlock, so this case runs
    // directly.
    if (QThread::currentThread() == thread())
        return askHere(question);
    // During shutdown the queued call might never run, and the caller would wait for good.
    if (QCoreApplication::closingDown())
        return std::nullopt;
    std::optional<Credentials> answer;
    QMetaObject::invokeMethod(
        this, [&] { answer = askHere(question); }, Qt::BlockingQueuedConnection);
    return answer;
}

std::optional<Credentials> CredentialsDialog::askHere(const CredentialsQuestion& question) {
    if (!user_)
        buildFields();
    const QString host = QString::fromStdString(question.host.str());
    question_->setText(
        question.asker == CredentialsQuestion::Asker::Proxy
            ? QString("the proxy asks for a user name and password\nto reach %1").arg(host)
            : QString("%1 asks for a user name and password").arg(host));
    password_->clear();
    (user_->text().isEmpty() ? user_ : password_)->setFocus();

    // The reference stays valid because exec returns before the question goes out of scope, and
    // the local timer ends with this call.
    const std::function<bool()>& abandoned = question.abandoned;
    QTimer abandonCheck;
    if (abandoned) {
        connect(&abandonCheck, &QTimer::timeout, this, [this, &abandoned] {
            if (abandoned())
                reject();
        });
        abandonCheck.start(abandonCheckMs);
    }
    std::optional<Credentials> answer;
    // Asked once more because the question may be abandoned between two checks, up to 100 ms
    // apart, just before OK is pressed.
    if (exec() == QDialog::Accepted && !(abandoned && abandoned()))
        answer = Credentials{String(user_->text().toStdString()),
                             String(password_->text().toStdString())};
    password_->clear();
    return answer;
}
