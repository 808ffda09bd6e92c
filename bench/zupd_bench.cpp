// zupd's own throughput: polls and sends with 1,000 and with 100,000 messages stored, so that the
// work per request is seen not to grow with the data.
#include "BenchService.h"
#include "RatioReporter.h"

#include <map>
#include <memory>

namespace {

using bench::Service;

Service& service(int count) {
    static std::map<int, std::unique_ptr<Service>> services;
    auto& s = services[count];
    if (!s)
        s = std::make_unique<Service>([count](const std::string& db) {
            bench::storeMessages(db, count / 2, count / 4, {"ann@zup.test", "ben@zup.test"});
        });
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
