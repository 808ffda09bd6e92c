#pragma once

#include "net/CredentialsPrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the user name and password that a server (401) or a proxy (407) demands. The password
// goes only to the caller: the dialog empties its field as soon as it closes and logs nothing.
// The user name stays in its field for the next question.
class CredentialsDialog final : public QDialog, public CredentialsPrompt {
    Q_OBJECT
public:
    explicit CredentialsDialog(QWidget* parent = nullptr);

    // Callable from any thread: from another one the dialog runs on its own thread, which must not
    // wait for the caller meanwhile. When the question is abandoned, the dialog closes unanswered.
    std::optional<Credentials> ask(const CredentialsQuestion& question) override;

private:
    std::optional<Credentials> askHere(const CredentialsQuestion& question);
    void buildFields();

    QLabel* question_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
};
