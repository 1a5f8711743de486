#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

/// Prints the runs as the console reporter does and keeps each run's mean
/// real time per iteration, in milliseconds, and its counters by name, so
/// that a summary can put figures side by side after all runs. Of repeated
/// runs it keeps the median of the repetitions.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            Result& result = results_[run.run_name.function_name];
            if (median || (run.run_type == Run::RT_Iteration && !result.Median)) {
                result.Median = median;
                result.Milliseconds = run.GetAdjustedRealTime();
                for (const auto& [name, counter] : run.counters) {
                    result.Counters[name] = counter.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// The real time per iteration of `name`, or 0 when it did not run.
    double Milliseconds(const std::string& name) const {
        const auto found = results_.find(name);
        return found == results_.end() ? 0.0 : found->second.Milliseconds;
    }

    /// The counter `counter` of run `name` as reported, or 0 when missing.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto found = results_.find(name);
        if (found == results_.end()) {
            return 0.0;
        }
        const auto value = found->second.Counters.find(counter);
        return value == found->second.Counters.end() ? 0.0 : value->second;
    }

private:
    struct Result {
        bool Median = false; // of repetitions
        double Milliseconds = 0;
        std::map<std::string, double> Counters;
    };
    std::map<std::string, Result> results_;
};
