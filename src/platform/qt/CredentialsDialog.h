#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;

// Asks for the user name and password that a server (401) or a proxy (407) demands. The password
// goes only to the caller: the dialog empties its field as soon as it closes and logs nothing.
class CredentialsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CredentialsDialog(QWidget* parent = nullptr);

    // Shows the question and waits for the answer; true when the user gave one, which is then in
    // user and password (user is also shown first). Callable from any thread: from another one
    // the dialog runs on its own thread, which must not wait for the caller meanwhile. When
    // abandoned() turns true, the dialog closes and the answer is false.
    bool ask(const std::string& realmOrHost, bool proxy, std::string& user, std::string& password,
             const std::function<bool()>& abandoned = {});

private:
    bool askHere(const std::string& realmOrHost, bool proxy, std::string& user,
                 std::string& password, const std::function<bool()>& abandoned);

    QLabel* question_;
    QLineEdit* user_;
    QLineEdit* password_;
};
