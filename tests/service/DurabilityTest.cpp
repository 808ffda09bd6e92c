/*
 * Tests what survives when things break off: zupd killed amid concurrent sends, and a client that
 * hangs up before its poll is answered. The first test runs rounds of sending, killing, checking
 * the database and restarting, and compares what the clients saw acknowledged with what SQLite
 * holds. The second talks over a raw socket and watches the kernel's connection table to learn
 * when the server has finished with the lost request.
 */
#include "Zupd.h"
#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One query's rows, each as its columns joined by tabs.
std::vector<std::string> rows(sqlite3* db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    // A query that does not compile comes back as a row with the error, so comparisons with the
    // expected rows fail and show it.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        return {std::string("bad sql: ") + sqlite3_errmsg(db)};
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const unsigned char* text = sqlite3_column_text(s, c);
            // A NULL column gives an empty string, which checkSends relies on to spot a send
            // without recipients.
            row += (c ? "\t" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out.push_back(row);
    }
    sqlite3_finalize(s);
    return out;
}

// Checks the database of a stopped zupd against the sends that were acknowledged.
void checkSends(const std::string& dbPath,
                const std::map<std::string, std::set<std::string>>& acknowledged,
                int64_t startCredits, int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(rows(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    std::map<std::string, std::set<std::string>> stored;
    int64_t recipients = 0;
    // One row for each recipient. The LEFT JOIN keeps a send that has none, whose msg_id is then
    // empty, so half-written sends are seen instead of dropped.
    for (const auto& row :
         rows(db, "SELECT s.body, r.msg_id FROM sent s JOIN accounts a ON a.id = s.account_id "
                  "LEFT JOIN recipients r ON r.sent_id = s.id WHERE a.cn = 'ann@zup.test'")) {
        std::string body = row.substr(0, row.find('\t'));
        std::string msgId = row.substr(row.find('\t') + 1);
        EXPECT_FALSE(msgId.empty()) << body << " has no recipients";
        stored[body].insert(msgId);
        ++recipients;
    }
    std::map<std::string, int> copies;
    for (const auto& body : rows(db, "SELECT i.body FROM inbox i JOIN accounts a ON "
                                     "a.id = i.account_id WHERE a.cn = 'ben@zup.test'"))
        ++copies[body];
    // Each send goes to two recipients, and one of them is Ben. An inbox without the text counts
    // as 0, so both a lost copy and a double one fail.
    for (const auto& [body, ids] : stored) {
        EXPECT_EQ(ids.size(), 2u) << body << ": a send is whole or absent";
        EXPECT_EQ(copies[body], 1) << body << " reached Ben once";
    }
    // The check goes one way: an acknowledged send must be stored, but a stored one may lack an
    // acknowledgement, as the kill can fall between storing and answering.
    for (const auto& [body, ids] : acknowledged) {
        ASSERT_TRUE(stored.count(body)) << "acknowledged " << body << " is lost";
        EXPECT_EQ(stored[body], ids) << body;
    }
    // Fifty stored sends, for instance, have 100 recipients, so 100000 credits must have become
    // 99900.
    EXPECT_EQ(rows(db, "SELECT credits FROM accounts WHERE cn = 'ann@zup.test'"),
              std::vector<std::string>{std::to_string(startCredits - recipients)})
        << "one credit for each recipient stored";
    sqlite3_close(db);
}

TEST(Durability, KillsDuringConcurrentSendsLeaveEachSendWholeOrAbsent) {
    Zupd zupd;
    const int64_t startCredits = 100000;
    zupd.admin({"set-credits", demo::ann, std::to_string(startCredits)});
    std::vector<std::string> sessions;
    // One session for each sender thread. They are made before the first kill and used in all
    // rounds, so they have to survive the restarts.
    for (int i = 0; i < 4; ++i)
        sessions.push_back(sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword)));
    std::map<std::string, std::set<std::string>> acknowledged;
    std::mutex mutex;
    // The fixed seed repeats the same series of delays in each run, though the moment a kill hits
    // still depends on timing.
    std::mt19937 random(18);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t)
            senders.emplace_back([&, t] {
                for (int i = 0; i < 1000; ++i) {
                    // Round, thread and counter make each text unique, such as r3s1n7, so the body
                    // alone identifies a send in the database.
                    std::string text = "r" + std::to_string(round) + "s" + std::to_string(t) + "n" +
                                       std::to_string(i);
                    Reply r = zupd.post("/app/dsms.asp", sessions[t] + "&msg=" + text +
                                                             "&sci=0&toNRs=" + demo::benNumber +
                                                             "%3B27821234567");
                    if (r.rc() != "0")
                        return; // zupd is gone
                    std::set<std::string> ids;
                    for (auto recipient : r.response().children("Recipient"))
                        ids.insert(recipient.attribute("msgID").value());
                    // The lock is taken after the answer has arrived, so it does not hold up the
                    // other senders' requests. A send that the kill cuts off is never entered.
                    std::lock_guard lock(mutex);
                    acknowledged[text] = ids;
                }
            });
        // Between 20 and 299 milliseconds, so the kills fall at different points of the work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 280));
        // The order is needed: after the kill the senders fail and return, the join ends all
        // writes to acknowledged, and the database is read before zupd starts again.
        zupd.crash();
        for (auto& s : senders)
            s.join();
        checkSends(zupd.dataDir() + "/zupd.db", acknowledged, startCredits, round);
        // A failed assertion in checkSends leaves that function alone, so the test has to stop
        // itself here.
        if (::testing::Test::HasFatalFailure())
            return;
        zupd.start();
    }
    // Guards against an empty success: if hardly any send got through, the checks above would have
    // had little to compare.
    EXPECT_GT(acknowledged.size(), 40u) << "sends ran between the kills";

    // Every stored recipient gets its report after the restart.
    std::string outbox;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    // 400 waits of 50 milliseconds already make 20 seconds. The deadline also counts the time the
    // requests take.
    for (int i = 0; i < 400 && Clock::now() < deadline; ++i) {
        outbox = zupd.post("/app/outbox.asp", sessions[0]).body;
        if (outbox.find("status=\"-2\"") == std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(outbox.find("status=\"-2\""), std::string::npos) << "a report is still pending";
}

int localPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// True while the kernel still holds a connection from localPort that the server has not closed.
bool serverStillHolds(int localPort, int serverPort) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // Skips the heading line of the table.
    std::getline(tcp, line);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // Ports are in hex after the colon: 0100007F:1F90 is port 8080. Matching local to the
        // client and remote to the server picks the client's end of the connection; the server's
        // end has the two the other way round.
        if (std::stoi(local.substr(local.find(':') + 1), nullptr, 16) == localPort &&
            std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) == serverPort)
            return state != "06"; // TIME_WAIT: both sides have closed
    }
    // No row at all means that the kernel has already dropped the connection.
    return false;
}

TEST(Durability, APollAnswerThatNobodyReadsBringsTheMessageAgain) {
    Zupd zupd;
    std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string ben = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));
    Reply sent =
        zupd.post("/app/dsms.asp", ann + "&msg=are%20you%20there&sci=0&toNRs=" + demo::benNumber);
    ASSERT_EQ(sent.rc(), "0");

    // The answer is late, so that the client has hung up before it is written.
    zupd.admin({"fault", "poll.asp", "delay", "--ms", "300"});
    int fd = connectToLoopback(zupd.httpPort());
    ASSERT_GE(fd, 0);
    // Written by hand on a raw socket, because the test has to send a poll and leave without
    // reading the answer.
    std::string request =
        "GET /app/poll.asp?" + ben + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    // Must come before close(), after which the descriptor can no longer be asked for its port.
    int port = localPort(fd);
    close(fd);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // Waits until the server has finished the abandoned poll. If the next poll came earlier, it
    // could get the message before the lost answer had even been written, and the test would show
    // nothing.
    for (int i = 0; i < 1000 && serverStillHolds(port, zupd.httpPort()); ++i) {
        ASSERT_LT(Clock::now(), deadline) << "the lost poll was never finished";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // This answer is read in full, so it uses up the message and the poll after it must bring
    // none.
    Reply again = zupd.get("/app/poll.asp?" + ben);
    ASSERT_EQ(again.rc(), "0");
    EXPECT_STREQ(again.find("MO").child("Message").text().get(), "are you there");
    EXPECT_TRUE(zupd.get("/app/poll.asp?" + ben).find("MO").empty()) << "read answers count";
}

} // namespace
