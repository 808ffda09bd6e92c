// zupd's own throughput: polls and sends with 1,000 and with 100,000 messages stored, so that the
// work per request is seen not to grow with the data.
#include "ChildProcess.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <httplib.h>
#include <map>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string ann = "cn=ann%40zup.test";
const std::string benNumber = "27821110002";

void runAdmin(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {ZUPD_PATH, "admin", "--data", dir});
    int status = 0;
    int pid = spawnProcess(args, open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("zupd admin " + args[4] + " failed");
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The stored messages: half sent by Ann (one delivered recipient each), a quarter in each of
// Ann's and Ben's inboxes, all read and reported, one second apart in the past.
void storeMessages(const std::string& dbPath, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + dbPath);
    std::string series = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                         "i < ";
    std::string mdt = "strftime('%Y-%m-%d %H:%M:%S', '2020-01-01', '+' || i || ' seconds')";
    exec(db, "BEGIN");
    exec(db, series + std::to_string(count / 2) +
                 ") INSERT INTO sent (id, account_id, body, mdt) SELECT 1000000 + i, "
                 "(SELECT id FROM accounts WHERE cn = 'ann@zup.test'), 'stored ' || i, " +
                 mdt + " FROM c");
    exec(db, series + std::to_string(count / 2) +
                 ") INSERT INTO recipients (sent_id, msisdn, msg_id, status, status_text, "
                 "report_due_ms) SELECT 1000000 + i, '" +
                 benNumber + "', 'S' || i, 0, 'delivered', 0 FROM c");
    for (const char* cn : {"ann@zup.test", "ben@zup.test"})
        exec(db, series + std::to_string(count / 4) +
                     ") INSERT INTO inbox (account_id, sender, body, mdt, msg_id, read, "
                     "mo_waiting) SELECT (SELECT id FROM accounts WHERE cn = '" +
                     cn + "'), '27820000009', 'stored ' || i, " + mdt + ", '" + cn +
                     "' || i, 1, 0 FROM c");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// A zupd over a database with count messages stored, Ann and Ben logged in.
class Service {
public:
    explicit Service(int count) {
        std::string pattern = std::filesystem::temp_directory_path() / "zupd-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        runAdmin(dir_, {"seed-demo"});
        runAdmin(dir_, {"set-credits", "ann@zup.test", "-1"});
        storeMessages(dir_ + "/zupd.db", count);
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        pid_ = spawnProcess({ZUPD_PATH, "serve", "--data", dir_, "--http-port", "0", "--https-port",
                             "0", "--report-delay", "0", "--stop-on-eof"},
                            out[1], in[0]);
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
        std::string caFile = std::string(ca).substr(8);
        caFile.erase(caFile.find_last_not_of('\n') + 1);
        annSession_ = ann + "&skey=" + login(caFile, "ann%40zup.test", "ann-demo-1");
        client_ = std::make_unique<httplib::Client>("127.0.0.1", httpPort_);
        client_->set_keep_alive(true);
        // As the client's libcurl does.
        client_->set_tcp_nodelay(true);
    }
    ~Service() {
        client_.reset();
        kill(pid_, SIGTERM);
        close(lifeline_);
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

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
        httplib::SSLClient secure("127.0.0.1", httpsPort_);
        secure.set_ca_cert_path(caFile.c_str());
        secure.enable_server_certificate_verification(true);
        auto r = secure.Post("/app/session.asp", "cn=" + cn + "&passwd=" + password,
                             "application/x-www-form-urlencoded");
        size_t at = r ? r->body.find("skey=\"") : std::string::npos;
        if (at == std::string::npos)
            throw std::runtime_error("cannot log in");
        return r->body.substr(at + 6, 32);
    }

    std::string dir_;
    int pid_ = -1;
    int lifeline_ = -1;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::string annSession_;
    std::unique_ptr<httplib::Client> client_;
};

Service& service(int count) {
    static std::map<int, std::unique_ptr<Service>> services;
    auto& s = services[count];
    if (!s)
        s = std::make_unique<Service>(count);
    return *s;
}

void poll(benchmark::State& state) {
    Service& s = service(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!s.poll())
            state.SkipWithError("poll failed");
    state.SetItemsProcessed(state.iterations());
}

void send(benchmark::State& state) {
    Service& s = service(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!s.send())
            state.SkipWithError("send failed");
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Requests per second as a client sees them: real time.
BENCHMARK(poll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(send)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    return runBenchmarks(
        argc, argv,
        {
            {"poll time, 100000 vs 1000 messages stored", "poll/100000", "poll/1000", 1.5},
            {"send time, 100000 vs 1000 messages stored", "send/100000", "send/1000", 1.5},
        });
}
