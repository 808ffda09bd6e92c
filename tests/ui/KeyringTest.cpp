#include "PrivateBus.h"
#include "TemporaryHome.h"
#include "platform/DataProtection.h"
#include "support/FileText.h"
#include "support/Wait.h"
#include "window/KeyringKey.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

using keyring_key::Where;

namespace {

// The program's session bus for this test process: QtKeychain and libsecret read it once.
void useSessionBus(const std::string& address) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("DISPLAY");
}

bool keyringAnswers(const std::string& address) {
    // A separately named connection leaves Qt's own session bus connection alone; it is closed
    // below so that the name can be used again.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("probe"));
    const bool answers = waitUntil(
        [&] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        },
        "the keyring on the bus");
    QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    return answers;
}

class KeyringTest : public testing::Test {
protected:
    void TearDown() override { DataProtection::setKeyringKey(std::nullopt); }

    // A session bus of the test's own with a keyring on it, as the program's bus.
    void startKeyring() {
        bus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(bus->address().empty()) << "dbus-daemon did not start";
        keyring = std::make_unique<PrivateKeyring>(bus->address(), home.path());
        ASSERT_TRUE(keyring->started());
        ASSERT_TRUE(keyringAnswers(bus->address()));
        useSessionBus(bus->address());
    }

    // Starts settling as the program's start does; where the key ended up is set once known.
    static std::shared_ptr<std::optional<Where>> startSettling(const DataProtection& protection) {
        auto where = std::make_shared<std::optional<Where>>();
        keyring_key::settle(protection, [where](Where settledWhere) { *where = settledWhere; });
        return where;
    }
    static Where settledWhere(const std::shared_ptr<std::optional<Where>>& where) {
        EXPECT_TRUE(waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return where->has_value();
            },
            "the keyring key settled"));
        return where->value_or(Where::KeyFile);
    }
    static Where settled(const DataProtection& protection) {
        return settledWhere(startSettling(protection));
    }

    // Stored and read again as the settings do: protected, then unprotected.
    static std::optional<std::string> roundTrip(const DataProtection& protection,
                                                const std::string& value) {
        const std::optional<std::string> sealed = protection.protect(value);
        return sealed ? protection.unprotect(*sealed) : std::nullopt;
    }

    TemporaryHome home;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<PrivateKeyring> keyring;
};

} // namespace

TEST_F(KeyringTest, AValueOfTheKeyFileIsFoundOnceTheKeyringAnswersAndTheFileGoes) {
    const DataProtection protection(home.keyFile());
    // Stored while no keyring answered.
    const std::optional<std::string> earlier = protection.protect("akey-before");
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(std::filesystem::exists(home.keyFile()));

    ASSERT_NO_FATAL_FAILURE(startKeyring());

    ASSERT_EQ(settled(protection), Where::Keyring);
    EXPECT_FALSE(std::filesystem::exists(home.keyFile())) << "the key stayed in the file";
    EXPECT_EQ(protection.unprotect(*earlier), "akey-before");
    const std::optional<std::string> later = protection.protect("akey-after");
    ASSERT_TRUE(later);

    // The next start finds the key in the keyring.
    ASSERT_EQ(settled(protection), Where::Keyring);
    EXPECT_EQ(protection.unprotect(*later), "akey-after");
    EXPECT_EQ(protection.unprotect(*earlier), "akey-before");
    EXPECT_FALSE(std::filesystem::exists(home.keyFile()));

    // A start where the keyring did not answer stores with a key file again; once it answers,
    // what either key protected is found.
    DataProtection::setKeyringKey(std::nullopt);
    const std::optional<std::string> meanwhile = protection.protect("akey-meanwhile");
    ASSERT_TRUE(meanwhile);
    ASSERT_EQ(settled(protection), Where::Keyring);
    EXPECT_EQ(protection.unprotect(*meanwhile), "akey-meanwhile");
    EXPECT_EQ(protection.unprotect(*later), "akey-after");
}

TEST_F(KeyringTest, WhatIsProtectedWhileTheKeyringIsAskedIsFoundOnceItAnswers) {
    ASSERT_NO_FATAL_FAILURE(startKeyring());
    const DataProtection protection(home.keyFile());

    // The window is up while the keyring is asked: a login's key may be stored meanwhile.
    const auto where = startSettling(protection);
    const std::optional<std::string> meanwhile = protection.protect("akey-meanwhile");
    ASSERT_TRUE(meanwhile);
    ASSERT_EQ(settledWhere(where), Where::Keyring);
    EXPECT_EQ(protection.unprotect(*meanwhile), "akey-meanwhile");

    // And at the next start, from the keyring.
    ASSERT_EQ(settled(protection), Where::Keyring);
    EXPECT_EQ(protection.unprotect(*meanwhile), "akey-meanwhile");
}

TEST_F(KeyringTest, ABusWithoutAKeyringLeavesTheKeyFile) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    useSessionBus(bus.address());
    const DataProtection protection(home.keyFile());
    EXPECT_EQ(settled(protection), Where::KeyFile);
    EXPECT_EQ(roundTrip(protection, "akey"), "akey");
    EXPECT_EQ(fileMode(home.keyFile()), 0600);
}

TEST_F(KeyringTest, NoSessionBusLeavesTheKeyFile) {
    useSessionBus("unix:path=" + home.path() + "/no-bus");
    const DataProtection protection(home.keyFile());
    EXPECT_EQ(settled(protection), Where::KeyFile);
    EXPECT_EQ(roundTrip(protection, "akey"), "akey");
    EXPECT_EQ(fileMode(home.keyFile()), 0600);
}
