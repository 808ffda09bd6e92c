#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output as usual, then one line per named pair: the ratio of their times per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;
        std::string denominator;
        double goal; // the ratio must not exceed this; 0 for a ratio shown for reference
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Ratio& r : ratios_) {
            auto a = seconds_.find(r.numerator), b = seconds_.find(r.denominator);
            if (a == seconds_.end() || b == seconds_.end() || b->second <= 0)
                continue;
            double ratio = a->second / b->second;
            if (r.goal > 0)
                std::printf("%-48s %8.2f  (goal <= %.2f) %s\n", r.label.c_str(), ratio, r.goal,
                            ratio <= r.goal ? "ok" : "MISSED");
            else
                std::printf("%-48s %8.2f\n", r.label.c_str(), ratio);
        }
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> seconds_;
};
