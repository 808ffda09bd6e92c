#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output as usual, then one line per named pair: both medians and their ratio. A verdict
// needs the median of at least minRepetitions runs; a single run flips from one call to the next.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    static constexpr int minRepetitions = 5;

    struct Ratio {
        std::string label;
        std::string numerator;   // a benchmark's name and arguments ("listFill/10000")
        std::string denominator; // its peer, or the same benchmark at another size
        double goal; // the ratio must not exceed this; 0 for a ratio shown for reference
        std::string counter = {}; // compare this counter's medians instead of the real times
        std::string denominatorCounter = {}; // the denominator's own counter, when another
        // With both set, the line compares growths: numerator / denominator against
        // peerNumerator / peerDenominator (linear where the peer is, caches and all).
        std::string peerNumerator = {};
        std::string peerDenominator = {};
    };

    // Which of a run's times the ratios compare.
    enum class Clock {
        real, // wall time: whole processes, or work that waits
        cpu,  // the benchmark thread's CPU time: single-threaded work on a loaded machine, where
              // the wall time also counts the turns other processes take on the core
    };

    explicit RatioReporter(std::vector<Ratio> ratios, Clock clock = Clock::real)
        : ratios_(std::move(ratios)), clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            Median& median = medians_[keyOf(run)];
            median.repetitions = run.repetitions;
            median.seconds =
                (clock_ == Clock::cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime()) /
                benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters)
                median.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nmedians of at least %d repetitions%s:\n", minRepetitions,
                    clock_ == Clock::cpu ? ", CPU time" : "");
        for (const Ratio& r : ratios_) {
            const bool growth = !r.peerNumerator.empty();
            const std::string& counterB =
                r.denominatorCounter.empty() ? r.counter : r.denominatorCounter;
            Value a = valueOf(r.numerator, r.counter), b = valueOf(r.denominator, counterB);
            if (growth) {
                a = quotient(a, b);
                b = quotient(valueOf(r.peerNumerator, r.counter),
                             valueOf(r.peerDenominator, r.counter));
            }
            if (!a.found || !b.found)
                continue;
            const double ratio = b.value > 0 ? a.value / b.value : 0.0;
            if (growth)
                std::printf("%-46s %10.2fx  vs %10.2fx  ratio %6.2f", r.label.c_str(), a.value,
                            b.value, ratio);
            else
                std::printf("%-46s %12s  vs %12s  ratio %6.2f", r.label.c_str(),
                            shown(a.value, r.counter).c_str(), shown(b.value, counterB).c_str(),
                            ratio);
            if (r.goal > 0 && std::min(a.repetitions, b.repetitions) < minRepetitions)
                std::printf("  (goal <= %.2f) no verdict: fewer than %d repetitions", r.goal,
                            minRepetitions);
            else if (r.goal > 0)
                std::printf("  (goal <= %.2f) %s", r.goal,
                            b.value > 0 && ratio <= r.goal ? "ok" : "MISSED");
            std::printf("\n");
        }
    }

private:
    struct Median {
        int64_t repetitions = 0;
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    static std::string keyOf(const Run& run) {
        const benchmark::BenchmarkName& name = run.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }
    // A median (or a quotient of two), with the fewest repetitions behind it.
    struct Value {
        bool found = false;
        double value = 0;
        int64_t repetitions = 0;
    };
    Value valueOf(const std::string& name, const std::string& counter) const {
        auto median = medians_.find(name);
        if (median == medians_.end())
            return {};
        if (counter.empty())
            return {true, median->second.seconds, median->second.repetitions};
        auto found = median->second.counters.find(counter);
        if (found == median->second.counters.end())
            return {};
        return {true, found->second, median->second.repetitions};
    }
    static Value quotient(const Value& a, const Value& b) {
        return {a.found && b.found && b.value > 0, b.value > 0 ? a.value / b.value : 0,
                std::min(a.repetitions, b.repetitions)};
    }
    static std::string shown(double value, const std::string& counter) {
        char text[64];
        if (!counter.empty())
            std::snprintf(text, sizeof text, "%.4g %s", value, counter.c_str());
        else if (value >= 1)
            std::snprintf(text, sizeof text, "%.3f s", value);
        else if (value >= 1e-3)
            std::snprintf(text, sizeof text, "%.3f ms", value * 1e3);
        else
            std::snprintf(text, sizeof text, "%.3f us", value * 1e6);
        return text;
    }

    std::vector<Ratio> ratios_;
    Clock clock_;
    std::map<std::string, Median> medians_;
};

// Runs every benchmark `repetitions` times (at least minRepetitions, unless the command line asks
// for another count), the repetitions of all in random turns, and reports the medians with the
// ratios.
inline int runBenchmarks(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios,
                         RatioReporter::Clock clock = RatioReporter::Clock::real,
                         int repetitionCount = RatioReporter::minRepetitions) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions =
        "--benchmark_repetitions=" +
        std::to_string(std::max(repetitionCount, RatioReporter::minRepetitions));
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    // The repetitions of a pair take turns, so that a change in the machine's load meets both.
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    // Ahead of the caller's own flags, which win.
    args.insert(args.begin() + 1, {repetitions.data(), aggregatesOnly.data(), interleaved.data()});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    RatioReporter reporter(std::move(ratios), clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
