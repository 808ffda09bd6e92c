#include "window/KeyringKey.h"

#include "platform/DataProtection.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("pelmix");
const QString kEntry = QStringLiteral("data protection key");
// A keyring that asks the person to unlock it may take a while; one that hangs must not keep
// the key file from serving.
constexpr int kAnswerMs = 25000;

using keyring_key::Where;

// One settling, from the read to the key in use. It goes once done; a job that is still running
// then deletes itself when it ends.
class Settling : public QObject {
public:
    Settling(const DataProtection& protection, std::function<void(Where)> done)
        : QObject(QCoreApplication::instance()), protection_(protection), done_(std::move(done)) {
        timeout_.setSingleShot(true);
        connect(&timeout_, &QTimer::timeout, this, [this] { finish(Where::KeyFile); });
    }

    void start() {
        DataProtection::setKeyringKey(std::nullopt);
        auto* read = new QKeychain::ReadPasswordJob(kService);
        read->setKey(kEntry);
        connect(read, &QKeychain::Job::finished, this, [this, read] { readDone(*read); });
        run(read);
    }

private:
    void run(QKeychain::Job* job) {
        job_ = job;
        timeout_.start(kAnswerMs);
        job->start();
    }

    void readDone(const QKeychain::ReadPasswordJob& read) {
        if (read.error() == QKeychain::NoError) {
            const QByteArray held = read.binaryData();
            std::string key(held.constData(), std::size_t(held.size()));
            if (!DataProtection::isKey(key))
                return finish(Where::KeyFile);
            DataProtection::setKeyringKey(std::move(key));
            return finish(Where::Keyring);
        }
        if (read.error() != QKeychain::EntryNotFound)
            return finish(Where::KeyFile);
        // The keyring answers but holds no key yet: the key file's moves there, so that what it
        // protected is still found, and the file goes once the keyring holds it.
        movedFileKey_ = protection_.fileKey();
        key_ = movedFileKey_ ? *movedFileKey_ : DataProtection::freshKey();
        auto* write = new QKeychain::WritePasswordJob(kService);
        write->setKey(kEntry);
        write->setBinaryData(QByteArray(key_.data(), qsizetype(key_.size())));
        connect(write, &QKeychain::Job::finished, this, [this, write] { writeDone(*write); });
        run(write);
    }

    void writeDone(const QKeychain::WritePasswordJob& write) {
        if (write.error() != QKeychain::NoError)
            return finish(Where::KeyFile);
        // A key file made meanwhile (something was protected before the keyring held a key)
        // stays: what it protected is still found through it.
        if (movedFileKey_ && protection_.fileKey() == movedFileKey_)
            protection_.removeKeyFile();
        DataProtection::setKeyringKey(key_);
        finish(Where::Keyring);
    }

    void finish(Where where) {
        timeout_.stop();
        // A job that did not end in time is not heard when it does.
        if (job_)
            QObject::disconnect(job_, nullptr, this, nullptr);
        deleteLater();
        done_(where);
    }

    const DataProtection protection_;
    const std::function<void(Where)> done_;
    QTimer timeout_;
    QPointer<QKeychain::Job> job_;
    std::optional<std::string> movedFileKey_;
    std::string key_;
};

} // namespace

namespace keyring_key {

void settle(const DataProtection& protection, std::function<void(Where)> done) {
    (new Settling(protection, std::move(done)))->start();
}

} // namespace keyring_key
