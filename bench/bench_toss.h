// One timed toss for the benchmarks: lays out a sample installation (not timed), lets
// the case add to it, runs the built melditor on it as a child process, and removes it.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// False (with the benchmark's error set) when the toss could not be laid out or failed.
bool timeOneToss(benchmark::State& state, const std::string& description,
                 const std::vector<std::string>& arguments,
                 const std::function<void(const std::filesystem::path& root)>& layOut = {});
