/*
 * Keeps the benchmark timer paused around everything except the child process, so an iteration's
 * time covers starting melditor, the toss and its exit.
 */
#include "bench/bench_toss.h"

#include <random>

#include "testkit/child_run.h"
#include "testkit/sample_tree.h"

namespace fs = std::filesystem;

bool timeOneToss(benchmark::State& state, const std::string& description,
                 const std::vector<std::string>& arguments,
                 const std::function<void(const fs::path& root)>& layOut) {
  state.PauseTiming();
  std::random_device seed;
  // A new number for each call gives every iteration its own tree, not one an earlier toss has
  // changed.
  fs::path root = fs::temp_directory_path() / ("mldbench-" + std::to_string(seed()));
  SampleTreeResult tree = buildSampleTree(description, root);
  if (!tree.ok) {
    state.SkipWithError(tree.error.c_str());
    fs::remove_all(root);
    state.ResumeTiming();
    return false;
  }
  // An empty function, the default, would throw if called. The tree must exist first, as the
  // callback may copy files within it.
  if (layOut) layOut(root);
  fs::create_directories(root / "TEMP");
  ChildRunRequest request;
  request.program = MELDITOR_BINARY;
  request.arguments = arguments;
  request.workingDirectory = root.string();
  request.environment = {{"QUORVANE", tree.quorvane},
                         {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                         {"TEMP", (root / "TEMP").string() + "/"},
                         {"MLDDUPE", (root / "TEMP").string() + "/"}};
  state.ResumeTiming();

  ChildRunResult result = runChild(request);

  state.PauseTiming();
  bool completed = result.exitCode == 0;
  if (!completed) state.SkipWithError("melditor did not complete the toss");
  // Deleting a thousand archives takes time too, so it happens before the timer resumes.
  fs::remove_all(root);
  state.ResumeTiming();
  return completed;
}
