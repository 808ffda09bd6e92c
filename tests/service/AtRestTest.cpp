/*
 * Checks what zupd leaves behind at rest: file modes in its data directory, a PIN that must not be
 * stored as text, and card details that must be masked in the request journal. Each test starts
 * its own Zupd, drives it with requests and admin commands, then looks at the file system, at the
 * SQLite file itself or at the journal that an admin command prints.
 */
#include "Zupd.h"
#include "support/FileText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;

// Every text stored anywhere in the database that contains needle.
std::vector<std::string> storedTextsContaining(const std::string& dbPath,
                                               const std::string& needle) {
    std::vector<std::string> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so it is closed here too;
        // closing null does nothing.
        sqlite3_close(db);
        // The failure is returned as if it were a hit, so a caller that expects an empty list
        // fails instead of passing on a database it never read.
        return {"cannot open " + dbPath};
    }
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // The names are collected first because s is used again for each table's rows.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const auto& table : tables) {
        // Table names come from the database's own catalogue.
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
                    if (text.find(needle) != std::string::npos)
                        found.push_back(table + ": " + text);
                }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return found;
}

TEST(AtRest, FilesAreForTheServiceUserOnlyWhateverTheUmask) {
    // With 022 a file created as 0666 ends up 0644, so the expected 0600 has to come from zupd.
    // The umask belongs to the whole process and is put back at once.
    mode_t previous = umask(022);
    Zupd zupd;
    umask(previous);
    zupd.login(demo::ann, demo::annPassword);
    const fs::path dir = zupd.dataDir();
    auto expectClosed = [&](const char* when) {
        EXPECT_EQ(fileMode(dir.string()), 0700) << when;
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename() == "zupd.log")
                continue; // the test's own log of zupd's errors
            ++files;
            EXPECT_EQ(fileMode(entry.path().string()), 0600) << entry.path() << " " << when;
        }
        // Without a minimum count, an empty directory would pass the loop above.
        EXPECT_GE(files, 4) << "database, its log, certificate and key";
    };
    expectClosed("after start");

    // The modes are loosened by hand here, so the second check covers repairing existing files,
    // not just creating them.
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(dir / "zupd.db", fs::perms(0644));
    zupd.admin({"notices"});
    expectClosed("after an admin command on opened-up files");
}

TEST(AtRest, ThePinIsKeptOnlyAsAHash) {
    Zupd zupd;
    const std::string cn = "cleo@zup.test";
    ASSERT_EQ(zupd.post("/app/profile.asp",
                        "cn=" + formEncode(cn) +
                            "&password=cleo-1&action=register&givenName=Cleo&sn=Cleo&mail=" +
                            formEncode(cn) + "&c=27&cname=South%20Africa&msisdn=+27831112222",
                        true)
                  .rc(),
              "0");
    std::string pin = zupd.admin({"pin", cn});
    // The printed line break has to go, or the search below would look for the PIN with a newline
    // attached and find nothing.
    pin.erase(pin.find_last_not_of("\r\n") + 1);
    // This also guards the search: an empty needle would match every stored text.
    ASSERT_EQ(pin.size(), 5u);
    EXPECT_EQ(storedTextsContaining(zupd.dataDir() + "/zupd.db", pin), std::vector<std::string>{});

    std::string session = sessionOf(cn, zupd.login(cn, "cleo-1"));
    EXPECT_EQ(zupd.post("/app/profile.asp", session + "&action=auth&tcacc=" + pin).rc(), "0");
    EXPECT_EQ(zupd.admin({"pin", cn}), "\n") << "a used PIN is over";
}

TEST(AtRest, TheJournalMasksTheCardHoldersNameAndAddress) {
    Zupd zupd;
    zupd.post(
        "/pay.asp",
        "tkey=x&action=submit&ccName=Ann%20Holder&ccAddr=1%20Main%20Road&ccNum=4111111111111111"
        "&ccExpiry=1299&ccCVV2=123&package=Z10",
        true);
    std::string journal = zupd.admin({"requests", "pay.asp"});
    EXPECT_NE(journal.find("ccName=***"), std::string::npos) << journal;
    EXPECT_NE(journal.find("ccAddr=***"), std::string::npos) << journal;
    for (const char* secret : {"Holder", "Main Road", "4111", "1299"})
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret << " in " << journal;
}

} // namespace
