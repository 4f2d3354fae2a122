#pragma once

// Keeps each benchmark's real time per iteration (the median when repetitions are asked for),
// so a benchmark program can print how its side-by-side runs compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            const bool median = run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians_.count(name)))
                times_[name] = run.GetAdjustedRealTime();
            if (median)
                medians_.insert(name);
        }
    }

    // Prints "label: a / b = ratio" when both ran.
    void printRatio(const char* label, const std::string& a, const std::string& b) {
        if (times_.count(a) && times_.count(b) && times_[b] > 0)
            std::printf("%s: %.2f\n", label, times_[a] / times_[b]);
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};
