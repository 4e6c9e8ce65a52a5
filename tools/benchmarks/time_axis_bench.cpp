// What the ticks and labels of a time axis cost per redraw, for views from a minute to ten years.
// Only the range shown is looked at, so the figure is the same whatever the history's length.

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include "viewer/time_axis_ticks.h"

namespace {

void BM_time_axis_ticks(benchmark::State& state) {
    const QTimeZone zone("Europe/Berlin");
    const auto span = static_cast<double>(state.range(0));
    const double end = 1.8e9;  // 2027-01-15
    double shift = 0;
    for (auto _ : state) {
        auto ticks = time_axis_ticks(end - span + shift, end + shift, zone, 1200);
        benchmark::DoNotOptimize(ticks);
        shift += 1;  // a followed view moves on by a second a row
    }
}

}  // namespace

BENCHMARK(BM_time_axis_ticks)
    ->ArgName("span_s")
    ->Arg(60)
    ->Arg(3600)
    ->Arg(86400)
    ->Arg(7 * 86400)
    ->Arg(90 * 86400)
    ->Arg(730 * 86400)
    ->Arg(3650 * 86400)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
