/*
 * Keeps values in one group of an INI file through a QSettings object that exists only between a
 * successful open() or create() and close(). Reads and writes outside that span return an error
 * code. Each change is written to disk before its method returns, so the code it gives covers the
 * write too.
 */
#include "window/SettingsKey.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

SettingsKey::SettingsKey() = default;

SettingsKey::~SettingsKey() {
    close();
}

QString SettingsKey::fileFor(const QString& organisation, const QString& application) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The empty path travels on to open() and create(), which answer it with kNotFound and
    // kFailed.
    if (folder.isEmpty())
        return QString();
    return folder + "/" + organisation + "/" + application + ".ini";
}

int SettingsKey::open(const QString& file, const QString& subkey) {
    // QSettings takes a missing file for an empty store without an error, so absence has to be
    // tested here.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return kNotFound;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError)
        return kFailed;
    settings->beginGroup(subkey);
    // The earlier group is closed only now, so a failed open leaves it in use.
    close();
    settings_ = std::move(settings);
    return 0;
}

int SettingsKey::create(const QString& file, const QString& subkey) {
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return kFailed;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError || !settings->isWritable())
        return kFailed;
    settings->beginGroup(subkey);
    close();
    settings_ = std::move(settings);
    return 0;
}

int SettingsKey::query(const char* name, std::string& value, std::size_t size) const {
    if (!settings_ || !settings_->contains(name))
        return kNotFound;
    const QVariant stored = settings_->value(name);
    const QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                      : stored.toString().toUtf8();
    // The caller's size includes a terminating NUL that is not stored in value: "abcd" needs 5,
    // and with 4 the result is kMoreData and value stays as it was.
    if (static_cast<std::size_t>(bytes.size()) + 1 > size)
        return kMoreData;
    value.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return 0;
}

int SettingsKey::setString(const char* name, const std::string& text) {
    if (!settings_)
        return kFailed;
    settings_->setValue(name, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return flush();
}

int SettingsKey::setBytes(const char* name, const std::string& bytes) {
    if (!settings_)
        return kFailed;
    // Kept as a byte array, since the conversion to QString in setString() would replace bytes
    // that are not valid UTF-8.
    settings_->setValue(name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return flush();
}

int SettingsKey::deleteValue(const char* name) {
    if (!settings_)
        return kFailed;
    if (!settings_->contains(name))
        return kNotFound;
    settings_->remove(name);
    return flush();
}

void SettingsKey::close() {
    if (settings_)
        settings_->sync();
    settings_.reset();
}

// Callers check settings_ first, as it is dereferenced here without a test.
int SettingsKey::flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError ? 0 : kFailed;
}
