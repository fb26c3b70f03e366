// How a toss grows with the list: a generated FILES.BBS of N new entries tossed into an
// installation whose FILES.IDX already holds 200,000 records, the built melditor run as a
// child process each time. Laying out the installation is not timed.
//
//   build/melditor_bench --benchmark_filter=Toss
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_toss.h"

namespace {

constexpr int kIndexedRecords = 200000;

void tossIntoLargeIndex(benchmark::State& state) {
  const auto entries = state.range(0);
  const std::string description =
      "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
      "area NEW \"New uploads\" dir=FILES/NEW/ base=NEW\n"
      "genlist FILES.BBS " + std::to_string(entries) + " NEW\n"
      "genindex " + std::to_string(kIndexedRecords) + "\n";
  for (auto _ : state) {
    if (!timeOneToss(state, description, {})) break;
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

BENCHMARK(tossIntoLargeIndex)
    ->Name("TossIntoIndexOf200000")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
