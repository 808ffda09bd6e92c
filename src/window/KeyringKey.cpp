#include "window/KeyringKey.h"

#include "platform/DataProtection.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("pelmix");
const QString kEntry = QStringLiteral("data protection key");
// A keyring that asks the person to unlock it may take a while; one that hangs must not keep
// the program from starting.
constexpr int kAnswerMs = 25000;

// Runs the job to its end; false when it did not end in time (it then deletes itself later).
bool finish(QKeychain::Job* job) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kAnswerMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->start();
    if (!finished)
        loop.exec();
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return false;
    }
    return true;
}

bool store(const std::string& key) {
    auto* write = new QKeychain::WritePasswordJob(kService);
    write->setKey(kEntry);
    write->setBinaryData(QByteArray(key.data(), qsizetype(key.size())));
    if (!finish(write))
        return false;
    const bool stored = write->error() == QKeychain::NoError;
    delete write;
    return stored;
}

} // namespace

namespace keyring_key {

Where settle(const DataProtection& protection) {
    DataProtection::setKeyringKey(std::nullopt);
    auto* read = new QKeychain::ReadPasswordJob(kService);
    read->setKey(kEntry);
    if (!finish(read))
        return Where::KeyFile;
    const QKeychain::Error error = read->error();
    const QByteArray held = read->binaryData();
    delete read;
    if (error == QKeychain::NoError) {
        std::string key(held.constData(), std::size_t(held.size()));
        if (!DataProtection::isKey(key))
            return Where::KeyFile;
        DataProtection::setKeyringKey(std::move(key));
        return Where::Keyring;
    }
    if (error != QKeychain::EntryNotFound)
        return Where::KeyFile;
    // The keyring answers but holds no key yet: the key file's moves there, so that what it
    // protected is still found, and the file goes once the keyring holds it.
    const std::optional<std::string> fileKey = protection.fileKey();
    const std::string key = fileKey ? *fileKey : DataProtection::freshKey();
    if (!store(key))
        return Where::KeyFile;
    if (fileKey)
        protection.removeKeyFile();
    DataProtection::setKeyringKey(key);
    return Where::Keyring;
}

} // namespace keyring_key
