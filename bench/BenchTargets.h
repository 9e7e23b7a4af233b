#pragma once
// A ratio to its yardstick printed with the ratio it must reach, so that a run reads at a glance:
// NAME is the figure, NAME_target beside it (counters print in name order) what it must be.
#include <benchmark/benchmark.h>

#include <string>

inline void ReportRatio(benchmark::State& State, const std::string& Name, double Ratio,
                        double Target) {
    State.counters[Name] = Ratio;
    State.counters[Name + "_target"] = Target;
}
