#pragma once

#include <QString>

#include <memory>
#include <string>

class QSettings;

// One open group of the user's settings file, the program's small store between runs. The file
// is an INI file under the user's config folder ($XDG_CONFIG_HOME/organisation/application.ini)
// and the group is the subkey. Every operation returns 0 on success, non-zero otherwise.
class SettingsKey {
public:
    static constexpr int kNotFound = 2;
    static constexpr int kMoreData = 234;
    static constexpr int kFailed = 1;

    SettingsKey();
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // The settings file of organisation/application in the user's config folder.
    static QString fileFor(const QString& organisation, const QString& application);

    // Opens the group of an existing file; fails when the file is not there.
    int open(const QString& file, const QString& subkey);
    // Opens the group, making the file (and its folder) when needed.
    int create(const QString& file, const QString& subkey);
    // Reads a value of at most size bytes (the terminating NUL counted, as for any text value);
    // the value's type is ignored.
    int query(const char* name, std::string& value, std::size_t size) const;
    int setString(const char* name, const std::string& text);
    int setBytes(const char* name, const std::string& bytes);
    int deleteValue(const char* name);
    void close();

    bool isOpen() const { return settings_ != nullptr; }

private:
    int flush();

    std::unique_ptr<QSettings> settings_;
};
