#pragma once

// Keeps each benchmark's real time per iteration (or its CPU time, when asked), taking the named
// aggregate (the median unless told otherwise) when repetitions are asked for, so a benchmark
// program can print how its side-by-side runs compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() = default;
    RatioReporter(bool cpuTime, std::string aggregate) : cpuTime_(cpuTime), aggregate_(std::move(aggregate)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            const bool chosen = run.aggregate_name == aggregate_;
            if (chosen || (run.run_type == Run::RT_Iteration && !aggregated_.count(name)))
                times_[name] = cpuTime_ ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            if (chosen)
                aggregated_.insert(name);
        }
    }

    // Prints "label: a / b = ratio" when both ran.
    void printRatio(const char* label, const std::string& a, const std::string& b) {
        if (times_.count(a) && times_.count(b) && times_[b] > 0)
            std::printf("%s: %.2f\n", label, times_[a] / times_[b]);
    }

private:
    bool cpuTime_ = false;
    std::string aggregate_ = "median";
    std::map<std::string, double> times_;
    std::set<std::string> aggregated_;
};
