#include "Zupd.h"
#include "support/LoopbackPort.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <set>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clients that start a request and then send it a byte at a time, on both ports (the secure
// ones after their handshake).
class SlowClients {
public:
    SlowClients(const Zupd& zupd, int plain, int secure)
        : context_(SSL_CTX_new(TLS_client_method())) {
        // Ends in the middle of a header name, which each trickled "a" makes longer: "X-a",
        // "X-aa". The blank line that would complete the request is never sent.
        const std::string start = "GET /app/poll.asp?cn=slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-";
        for (int i = 0; i < plain; ++i) {
            int fd = connectToLoopback(zupd.httpPort());
            if (fd >= 0 && write(fd, start.data(), start.size()) > 0)
                plain_.push_back(fd);
        }
        for (int i = 0; i < secure; ++i) {
            int fd = connectToLoopback(zupd.httpsPort());
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, fd);
            if (fd >= 0 && SSL_connect(ssl) == 1 &&
                SSL_write(ssl, start.data(), static_cast<int>(start.size())) > 0)
                secure_.push_back({fd, ssl});
            else
                SSL_free(ssl);
        }
    }
    ~SlowClients() {
        for (int fd : plain_)
            close(fd);
        // SSL_set_fd leaves the descriptor with the caller, so it has to be closed here as well.
        for (auto [fd, ssl] : secure_) {
            SSL_free(ssl);
            close(fd);
        }
        SSL_CTX_free(context_);
    }

    size_t count() const { return plain_.size() + secure_.size(); }
    // One more byte of the header on every connection; false when one of them was closed.
    bool trickle() {
        bool open = true;
        // The send stands before "&& open", so the remaining connections get their byte even after
        // one has failed. MSG_NOSIGNAL makes a write to a closed connection return an error
        // instead of raising a SIGPIPE that would end the test program.
        for (int fd : plain_)
            open = send(fd, "a", 1, MSG_NOSIGNAL) == 1 && open;
        for (auto [fd, ssl] : secure_)
            open = SSL_write(ssl, "a", 1) == 1 && open;
        return open;
    }

private:
    SSL_CTX* context_;
    std::vector<int> plain_;
    std::vector<std::pair<int, SSL*>> secure_;
};

TEST(Load, TwoHundredSlowClientsLeaveEveryOtherRequestAnsweredWithinASecond) {
    Zupd zupd;
    std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    SlowClients slow(zupd, 150, 50);
    ASSERT_EQ(slow.count(), 200u);
    for (int i = 0; i < 50; ++i) {
        // Within their limit for a whole request (10 s) the slow clients are held, not dropped.
        if (i % 10 == 0) {
            bool held = slow.trickle();
            EXPECT_TRUE(held || i > 0) << "slow clients were dropped at once";
        }
        bool secure = i % 2 == 1;
        auto started = Clock::now();
        Reply poll = zupd.get("/app/poll.asp?" + ann, secure);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_EQ(poll.rc(), "0") << "poll " << i;
        EXPECT_LT(took.count(), 1000) << "poll " << i << (secure ? " (secure)" : "");
    }
    auto started = Clock::now();
    EXPECT_FALSE(zupd.login(demo::ben, demo::benPassword).empty());
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << "a login";
}

// The largest resident size the process has had, in MiB.
long peakMiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // "VmHWM: 204800 kB" gives 200: atol starts after the six characters of the label, skips the
    // blanks and stops at the unit. Without such a line the result is -1.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

// Wrong logins of one account sent all at once; returns how many were answered as refused.
int wrongLoginsAtOnce(Zupd& zupd, const std::string& cn, int count) {
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&] {
            std::string rc =
                zupd.post("/app/session.asp", "cn=" + formEncode(cn) + "&passwd=wrong", true).rc();
            // A login that got no answer has neither code, so the result then falls short of
            // count.
            if (rc == "204" || rc == "216")
                ++refused;
        });
    for (auto& t : threads)
        t.join();
    return refused;
}

TEST(Load, TwoHundredConcurrentWrongLoginsHashFourAtATime) {
    // AddressSanitizer would keep freed memory aside and count it; the bound is on what zupd
    // holds.
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string previous = options ? options : "";
    // Has to be set before zupd starts, because a process gets its environment at its start. It is
    // put back right after, so that programs started later do not inherit it.
    setenv("ASAN_OPTIONS", (previous + ":quarantine_size_mb=1").c_str(), 1);
    Zupd zupd;
    setenv("ASAN_OPTIONS", previous.c_str(), 1);

    ASSERT_EQ(wrongLoginsAtOnce(zupd, demo::ben, 4), 4);
    // The peak never falls, so the small run must be measured before the large one.
    long four = peakMiB(zupd.pid());
    EXPECT_EQ(wrongLoginsAtOnce(zupd, demo::ann, 200), 200);
    long twoHundred = peakMiB(zupd.pid());
    // Four hashes of 64 MiB at once either way; beyond them only the connections' own memory.
    EXPECT_LT(twoHundred - four, 150) << "MiB more for 200 logins than for 4 (" << four << ")";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(twoHundred, 300) << "MiB at the peak";
#endif
}

// Statements that touch the message tables, as zupd ran them.
std::set<std::string> messageStatements(const std::string& traceFile) {
    std::set<std::string> found;
    std::ifstream trace(traceFile);
    std::string sql;
    while (std::getline(trace, sql)) {
        bool dataStatement = sql.rfind("SELECT", 0) == 0 || sql.rfind("UPDATE", 0) == 0 ||
                             sql.rfind("DELETE", 0) == 0 || sql.rfind("INSERT", 0) == 0;
        // The leading blank keeps a qualified column such as r.sent_id from counting as the table.
        bool messages = sql.find(" sent") != std::string::npos ||
                        sql.find(" recipients") != std::string::npos ||
                        sql.find(" inbox") != std::string::npos;
        if (dataStatement && messages)
            found.insert(sql);
    }
    return found;
}

TEST(Load, PollSendInboxAndOutboxReachMessagesByIndexNeverByScan) {
    std::string trace = testing::TempDir() + "zupd-trace-" + std::to_string(getpid()) + ".sql";
    std::remove(trace.c_str());
    {
        Zupd zupd({"--trace-sql", trace});
        std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
        std::string ben = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));
        for (const char* text : {"one", "two"})
            ASSERT_EQ(zupd.post("/app/dsms.asp", ann + "&msg=" + text + "&sci=0&toNRs=" +
                                                     demo::benNumber + "%3B" + demo::echoNumber)
                          .rc(),
                      "0");
        auto deadline = Clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < 200 && Clock::now() < deadline; ++i) {
            if (!zupd.get("/app/poll.asp?" + ann).find("MT").empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        zupd.get("/app/poll.asp?" + ben);
        std::string mdt = zupd.post("/app/inbox.asp", ben).find("Message").attribute("mdt").value();
        zupd.post("/app/inbox.asp", ben + "&deleteMsgs=" + formEncode(mdt));
        mdt = zupd.post("/app/outbox.asp", ann).find("Message").attribute("mdt").value();
        zupd.post("/app/outbox.asp", ann + "&deleteMsgs=" + formEncode(mdt));

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((zupd.dataDir() + "/zupd.db").c_str(), &db, SQLITE_OPEN_READONLY,
                                  nullptr),
                  SQLITE_OK);
        // A partial index holds only the rows waiting to go out: walking it is no table scan.
        std::vector<std::string> partial;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'index' AND sql LIKE "
                           "'% WHERE %'",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            partial.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);

        std::set<std::string> statements = messageStatements(trace);
        EXPECT_GE(statements.size(), 10u);
        for (const auto& sql : statements) {
            ASSERT_EQ(
                sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr),
                SQLITE_OK)
                << sql;
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                bool scan = detail.rfind("SCAN", 0) == 0;
                bool walksPartial = false;
                for (const auto& index : partial)
                    walksPartial =
                        walksPartial || detail.find("INDEX " + index) != std::string::npos;
                EXPECT_FALSE(scan && !walksPartial) << detail << "\n  in " << sql;
            }
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
    }
    std::remove(trace.c_str());
}

} // namespace
