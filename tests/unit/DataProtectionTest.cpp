/*
 * Tests the protection of short secrets with a key kept in a file. Each test works in a temporary
 * folder of its own, protects a text and then changes the data, the key or the file's mode to see
 * whether it still opens. Failure is reported as an empty optional, not by an exception.
 */
#include "platform/DataProtection.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class DataProtectionTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "protect-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Nothing in the fixture creates the user folder, so protecting has to create it along with
    // the key.
    std::string keyFile(const char* name = "key") const { return folder + "/user/" + name; }

    std::string folder;
};

} // namespace

TEST_F(DataProtectionTest, ProtectedBytesComeBackAndHideTheText) {
    DataProtection protection(keyFile());
    const std::string secret = "auto-login-key-0123456789";
    const std::optional<std::string> sealed = protection.protect(secret);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find(secret), std::string::npos);
    EXPECT_EQ(protection.unprotect(*sealed), secret);
    // Each protection takes a fresh nonce.
    EXPECT_NE(protection.protect(secret), sealed);

    EXPECT_EQ(fileMode(keyFile()), 0600);
}

TEST_F(DataProtectionTest, DamagedOrForeignDataDoesNotUnprotect) {
    DataProtection mine(keyFile("mine"));
    DataProtection theirs(keyFile("theirs"));
    const std::string sealed = mine.protect("secret").value();
    std::string flipped = sealed;
    flipped.back() ^= 1;
    std::string changedNonce = sealed;
    changedNonce.front() ^= 1;
    // Covers damage at the last byte, damage in the nonce at the front, data cut to 10 bytes, no
    // data, and data sealed with another key.
    const std::string cases[] = {flipped, changedNonce, sealed.substr(0, 10), std::string(),
                                 theirs.protect("secret").value()};
    for (const std::string& bytes : cases)
        EXPECT_FALSE(mine.unprotect(bytes));
    EXPECT_FALSE(theirs.unprotect(sealed));
}

// Mode 0644 lets group and others read the key. Both directions then refuse, even for data sealed
// while the mode was still 0600.
TEST_F(DataProtectionTest, AKeyFileOthersCanReadIsNotUsed) {
    DataProtection protection(keyFile());
    const std::string sealed = protection.protect("secret").value();
    ASSERT_EQ(chmod(keyFile().c_str(), 0644), 0);
    EXPECT_FALSE(protection.unprotect(sealed));
    EXPECT_FALSE(protection.protect("other"));
}

TEST_F(DataProtectionTest, NoKeyFileMeansNothingUnprotects) {
    DataProtection protection(keyFile());
    const std::string sealed = protection.protect("secret").value();
    std::filesystem::remove(keyFile());
    // A newly made key could not open the old data either, so losing the file loses what it
    // protected.
    EXPECT_FALSE(protection.unprotect(sealed));
    EXPECT_FALSE(DataProtection("").protect("secret"));
}
