/*
 * Starts a zupd process over a temporary folder that holds its own database, and offers timed
 * requests to it as Ann. The constructor seeds the database with admin commands, lets the caller's
 * function add rows, and starts the server after that, so the rows are in place before it serves.
 * The server reports its ports and CA file through a pipe, and a login over HTTPS yields the
 * session key that poll() and send() reuse over plain HTTP. A second pipe ties the server's life
 * to this process. The destructor stops the server, waits for it and then deletes the folder.
 */
#pragma once

// A real zupd for benches, on free ports over a database of its own, with messages stored.
#include "ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <httplib.h>
#include <initializer_list>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// Already form-encoded (%40 is the @ sign), because it is pasted unchanged into query strings and
// request bodies.
inline const std::string ann = "cn=ann%40zup.test";
inline const std::string benNumber = "27821110002";

// Runs one admin command to its end and throws unless it exits with status 0. The command's
// standard output is discarded, while its error output still reaches the console. After the insert
// args[4] is the caller's first word, such as "seed-demo", so args must not be empty.
inline void runAdmin(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {ZUPD_PATH, "admin", "--data", dir});
    int status = 0;
    int pid = spawnProcess(args, open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("zupd admin " + args[4] + " failed");
}

inline void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases the buffer it came from.
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Stored messages, all read and reported, one second apart in the past: sent ones by Ann (one
// delivered recipient each), and received ones in the inbox of each receiver.
inline void storeMessages(const std::string& dbPath, int sent, int received,
                          std::initializer_list<const char*> receivers) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + dbPath);
    // Each statement completes this prefix with a count: "i < 3" yields rows 1, 2 and 3. The first
    // row appears whatever the count is, hence the checks for more than 0 below.
    std::string series = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                         "i < ";
    std::string mdt = "strftime('%Y-%m-%d %H:%M:%S', '2020-01-01', '+' || i || ' seconds')";
    // One transaction covers all the inserts, so they become visible together and are committed
    // once.
    exec(db, "BEGIN");
    if (sent > 0) {
        exec(db, series + std::to_string(sent) +
                     ") INSERT INTO sent (id, account_id, body, mdt) SELECT 1000000 + i, "
                     "(SELECT id FROM accounts WHERE cn = 'ann@zup.test'), 'stored ' || i, " +
                     mdt + " FROM c");
        // Uses the same 1000000 + i as the insert above, which ties each recipient to its sent
        // row.
        exec(db, series + std::to_string(sent) +
                     ") INSERT INTO recipients (sent_id, msisdn, msg_id, status, status_text, "
                     "report_due_ms) SELECT 1000000 + i, '" +
                     benNumber + "', 'S' || i, 0, 'delivered', 0 FROM c");
    }
    for (const char* cn : receivers) {
        if (received > 0)
            exec(db, series + std::to_string(received) +
                         ") INSERT INTO inbox (account_id, sender, body, mdt, msg_id, read, "
                         "mo_waiting) SELECT (SELECT id FROM accounts WHERE cn = '" +
                         cn + "'), '27820000009', 'stored ' || i, " + mdt + ", '" + cn +
                         "' || i, 1, 0 FROM c");
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// A zupd over a database with messages stored by store (given the database's path), Ann logged in.
class Service {
public:
    // The order matters: the stored rows look up Ann's account, so seeding must come before store.
    template <class Store> explicit Service(Store store) {
        std::string pattern = std::filesystem::temp_directory_path() / "zupd-bench-XXXXXX";
        // mkdtemp replaces the X characters inside pattern itself.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        runAdmin(dir_, {"seed-demo"});
        runAdmin(dir_, {"set-credits", "ann@zup.test", "-1"});
        store(dir_ + "/zupd.db");
        int out[2], in[2];
        // Close-on-exec keeps these ends out of other processes the bench starts. A stray copy of
        // the lifeline's write end would hold back the end-of-file that stops the server.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        pid_ = spawnProcess({ZUPD_PATH, "serve", "--data", dir_, "--http-port", "0", "--https-port",
                             "0", "--report-delay", "0", "--stop-on-eof"},
                            out[1], in[0]);
        // With the parent's copy closed, fgets below sees end-of-file if the server dies early
        // instead of waiting forever.
        close(out[1]);
        close(in[0]);
        lifeline_ = in[1];
        FILE* lines = fdopen(out[0], "r");
        char ports[128] = "", ca[4096] = "";
        if (!lines || !std::fgets(ports, sizeof ports, lines) ||
            !std::fgets(ca, sizeof ca, lines) ||
            std::sscanf(ports, "http_port=%d https_port=%d", &httpPort_, &httpsPort_) != 2)
            throw std::runtime_error("zupd did not start");
        std::fclose(lines);
        // Drops the first eight characters of the second line, then the line break.
        caFile_ = std::string(ca).substr(8);
        caFile_.erase(caFile_.find_last_not_of('\n') + 1);
        annSession_ = ann + "&skey=" + login(caFile_, "ann%40zup.test", "ann-demo-1");
        client_ = std::make_unique<httplib::Client>("127.0.0.1", httpPort_);
        client_->set_keep_alive(true);
        // As the client's libcurl does.
        client_->set_tcp_nodelay(true);
    }
    ~Service() {
        // The client goes first, and the folder is removed after waitpid, when the server can no
        // longer write there. The error_code form keeps a failed removal from throwing out of the
        // destructor.
        client_.reset();
        kill(pid_, SIGTERM);
        close(lifeline_);
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    const std::string& caFile() const { return caFile_; }

    bool poll() {
        auto r = client_->Get(("/app/poll.asp?" + annSession_).c_str());
        return r && r->body.find("rc=\"0\"") != std::string::npos;
    }
    bool send() {
        auto r = client_->Post("/app/dsms.asp", annSession_ + "&msg=bench&sci=0&toNRs=" + benNumber,
                               "application/x-www-form-urlencoded");
        return r && r->body.find("msgID=") != std::string::npos;
    }

private:
    std::string login(const std::string& caFile, const std::string& cn,
                      const std::string& password) {
        // Needs httpsPort_ and the CA file, so the constructor calls it after reading both lines.
        httplib::SSLClient secure("127.0.0.1", httpsPort_);
        secure.set_ca_cert_path(caFile.c_str());
        secure.enable_server_certificate_verification(true);
        auto r = secure.Post("/app/session.asp", "cn=" + cn + "&passwd=" + password,
                             "application/x-www-form-urlencoded");
        size_t at = r ? r->body.find("skey=\"") : std::string::npos;
        if (at == std::string::npos)
            throw std::runtime_error("cannot log in");
        // Skips the six characters of skey=" and takes the 32 that follow.
        return r->body.substr(at + 6, 32);
    }

    std::string dir_;
    int pid_ = -1;
    int lifeline_ = -1;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::string caFile_;
    std::string annSession_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace bench
