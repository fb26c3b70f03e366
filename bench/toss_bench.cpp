// How a toss grows with the list: a generated FILES.BBS of N new entries tossed into an
// installation whose FILES.IDX already holds 200,000 records, the built melditor run as a
// child process each time. Laying out the installation is not timed.
//
//   build/melditor_bench --benchmark_filter=Toss
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "host/child_run.h"
#include "tools/sample_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIndexedRecords = 200000;

fs::path freshFolder() {
  std::random_device seed;
  return fs::temp_directory_path() / ("mldbench-" + std::to_string(seed()));
}

void tossIntoLargeIndex(benchmark::State& state) {
  const auto entries = state.range(0);
  const std::string description =
      "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
      "area NEW \"New uploads\" dir=FILES/NEW/ base=NEW\n"
      "genlist FILES.BBS " + std::to_string(entries) + " NEW\n"
      "genindex " + std::to_string(kIndexedRecords) + "\n";
  for (auto _ : state) {
    state.PauseTiming();
    fs::path root = freshFolder();
    SampleTreeResult tree = buildSampleTree(description, root);
    if (!tree.ok) {
      state.SkipWithError(tree.error.c_str());
      break;
    }
    fs::create_directories(root / "TEMP");
    ChildRunRequest request;
    request.program = MELDITOR_BINARY;
    request.workingDirectory = root.string();
    request.environment = {{"QUORVANE", tree.quorvane},
                           {"TEMP", (root / "TEMP").string() + "/"},
                           {"MLDDUPE", (root / "TEMP").string() + "/"}};
    state.ResumeTiming();

    ChildRunResult result = runChild(request);

    state.PauseTiming();
    if (result.exitCode != 0) state.SkipWithError("melditor did not complete the toss");
    fs::remove_all(root);
    state.ResumeTiming();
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
