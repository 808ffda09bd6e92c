// Logged in with 10,000 received messages, as whole processes: the program's peak memory, its
// memory after each of ten further logouts and logins, and its CPU time while it sits idle and
// logged in, against a bare Qt window of the same size doing nothing for as long.
//
// The program runs in a child of this bench (session_bench_child), driven as a person does: the
// login typed and pressed, logout chosen.
#include "BenchService.h"
#include "ChildProcess.h"
#include "RatioReporter.h"
#include "SessionBench.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using session_bench::receivedMessages;
using session_bench::relogins;
// The parent passes its value on to both measured programs, so they idle for the same time.
int idleSeconds = 20;

// Reads the number after "name=", so "last_MB" in "first_MB=50.10 last_MB=52.30 cpu_ms=9.0" gives
// 52.3. A missing name gives -1, which the callers treat as a failed run.
double valueIn(const std::string& output, const std::string& name) {
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1 : std::stod(output.substr(at + name.size() + 1));
}

void loggedIn(benchmark::State& state) {
    static bench::Service service([](const std::string& db) {
        bench::storeMessages(db, 0, receivedMessages, {"ann@zup.test"});
    });
    for (auto _ : state) {
        const FinishedRun run =
            runToEnd({SESSION_CHILD_PATH, "--idle-seconds=" + std::to_string(idleSeconds),
                      "--home-host=127.0.0.1", "--http-port=" + std::to_string(service.httpPort()),
                      "--https-port=" + std::to_string(service.httpsPort()),
                      "--ca-file=" + service.caFile()});
        if (!run.exitedCleanly || valueIn(run.output, "cpu_ms") < 0) {
            state.SkipWithError("the program did not log in, out and in again");
            return;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_MB"] = run.peakMegabytes;
        state.counters["after_first_login_MB"] = valueIn(run.output, "first_MB");
        state.counters["after_last_login_MB"] = valueIn(run.output, "last_MB");
        state.counters["growth_per_relogin_MB"] =
            (valueIn(run.output, "last_MB") - valueIn(run.output, "first_MB")) / relogins;
        state.counters["idle_cpu_ms_per_min"] = valueIn(run.output, "cpu_ms") * 60 / idleSeconds;
    }
}

void bareWindow(benchmark::State& state) {
    for (auto _ : state) {
        const FinishedRun run =
            runToEnd({BARE_WINDOW_PATH, "--idle-seconds=" + std::to_string(idleSeconds)});
        if (!run.exitedCleanly || valueIn(run.output, "cpu_ms") < 0) {
            state.SkipWithError("the bare window did not end cleanly");
            return;
        }
        state.SetIterationTime(run.seconds);
        // The counter names match those in loggedIn, because the report looks up the same name on
        // both sides of a ratio.
        state.counters["peak_MB"] = run.peakMegabytes;
        state.counters["idle_cpu_ms_per_min"] = valueIn(run.output, "cpu_ms") * 60 / idleSeconds;
    }
}

} // namespace

// One iteration is one whole process, repeated by the repetitions flag. UseManualTime makes the
// library take the time passed to SetIterationTime.
BENCHMARK(loggedIn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(bareWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    std::vector<char*> benchArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0)
            idleSeconds = std::stoi(argv[i] + 15);
        else
            benchArgs.push_back(argv[i]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    useEmptyHome();
    return runBenchmarks(
        static_cast<int>(benchArgs.size()), benchArgs.data(),
        {
            {"peak memory logged in / bare window", "loggedIn", "bareWindow", 2.0, "peak_MB"},
            {"resident after the 11th login / after the 1st", "loggedIn", "loggedIn", 1.1,
             "after_last_login_MB", "after_first_login_MB"},
            {"idle CPU per minute / bare window", "loggedIn", "bareWindow", 0,
             "idle_cpu_ms_per_min"},
        });
}
