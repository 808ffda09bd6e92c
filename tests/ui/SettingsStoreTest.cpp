/*
 * Exercises the settings file through its real path inside a throwaway home: each test writes
 * values with the setters and reads them back with the getters or as one set through readAtStart.
 * The home is declared before the store, so the redirected folders are in place before the store
 * is used and are removed only after it is gone.
 */
#include "TemporaryHome.h"

#include "session/SettingsStore.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(SettingsStore, AFirstRunHasNoKeyAndWritingMakesOne) {
    TemporaryHome home;
    SettingsStore settings;
    EXPECT_EQ(settings.file().toStdString(), home.settingsFile());
    EXPECT_FALSE(settings.readAtStart().keyExists);
    EXPECT_FALSE(settings.lastMode());
    // The reads above must not have created the file; only a write does.
    EXPECT_FALSE(std::filesystem::exists(home.settingsFile()));

    settings.setLastMode("power");
    EXPECT_EQ(settings.lastMode().value().str(), "power");
    const SettingsStore::StartValues values = settings.readAtStart();
    EXPECT_TRUE(values.keyExists);
    // Values that were not written stay missing even though the file now exists.
    EXPECT_FALSE(values.lastUser);
    EXPECT_TRUE(values.lastBroadcastTime.isEmpty());
}

TEST(SettingsStore, TheKeyIsReadOnlyWithALoginNameAndNeverStoredAsText) {
    TemporaryHome home;
    SettingsStore settings;
    settings.setAutoLoginKey("K-0123456789abcdef");
    settings.setLastBroadcastTime("2026-12-18 10:00:00");
    SettingsStore::StartValues values = settings.readAtStart();
    EXPECT_FALSE(values.lastUser);
    // The key was written, but without a login name it is withheld; the broadcast time does not
    // depend on the name.
    EXPECT_FALSE(settings.autoLoginKey());
    EXPECT_EQ(values.lastBroadcastTime.str(), "2026-12-18 10:00:00");

    settings.setLastUser("ann@zup.test");
    values = settings.readAtStart();
    EXPECT_EQ(values.lastUser.value().str(), "ann@zup.test");
    EXPECT_EQ(settings.autoLoginKey().value().str(), "K-0123456789abcdef");
    // The line above got the key back intact, so its absence from the file's raw text means it is
    // stored in another form.
    EXPECT_EQ(fileText(home.settingsFile()).find("K-0123456789abcdef"), std::string::npos);

    settings.forgetAutoLoginKey();
    EXPECT_FALSE(settings.autoLoginKey());
    EXPECT_EQ(settings.readAtStart().lastUser.value().str(), "ann@zup.test");
}

TEST(SettingsStore, AValueThatDoesNotFitCountsAsMissing) {
    TemporaryHome home;
    SettingsStore settings;
    const std::string longest(SettingsStore::kValueSize - 1, 'a');
    settings.setLastUser(String(longest));
    EXPECT_EQ(settings.readAtStart().lastUser.value().str(), longest);
    settings.setLastUser(String(longest + "a"));
    // One character past the limit reads as missing, neither cut to fit nor replaced by the name
    // stored before.
    EXPECT_FALSE(settings.readAtStart().lastUser);
}

TEST(SettingsStore, AnUnwritableFolderFailsSilently) {
    TemporaryHome home;
    std::filesystem::create_directories(home.path() + "/config");
    // A plain file with the folder's name keeps the settings folder from being made, so both
    // writes below must fail without throwing.
    std::ofstream(home.path() + "/config/norvane") << "a file where the folder belongs";
    SettingsStore settings;
    settings.setLastUser("ann@zup.test");
    settings.setAutoLoginKey("K");
    EXPECT_FALSE(settings.readAtStart().keyExists);
}
