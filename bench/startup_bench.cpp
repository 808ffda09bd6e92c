// Start-up to the first painted login panel, as whole processes: the program against a bare Qt
// window of the same size, each ending once it is on screen.
#include "ChildProcess.h"
#include "RatioReporter.h"

#include <cstdlib>
#include <string>

namespace {

void timeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const FinishedRun run = runToEnd(args);
        if (!run.exitedCleanly) {
            state.SkipWithError((args.front() + " did not end cleanly").c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_MB"] = run.peakMegabytes;
    }
}

void startProgram(benchmark::State& state) {
    // Nothing it reaches is there: the port refuses, and the settings start empty.
    timeRuns(state, {PELMIX_PATH, "--quit-after-first-paint", "--home-host=127.0.0.1",
                     "--http-port=1", "--https-port=1"});
}

void startBareWindow(benchmark::State& state) {
    timeRuns(state, {BARE_WINDOW_PATH, "--quit-after-first-paint"});
}

} // namespace

BENCHMARK(startProgram)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startBareWindow)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Offscreen unless the caller picked a display (QT_QPA_PLATFORM=xcb under Xvfb, say).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    useEmptyHome();
    return runBenchmarks(
        argc, argv,
        {
            {"start-up to first paint / bare window", "startProgram", "startBareWindow", 1.5},
            {"peak memory at first paint / bare window", "startProgram", "startBareWindow", 0,
             "peak_MB"},
        });
}
