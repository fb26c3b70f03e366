// A child's program, arguments and environment as the NUL-ended arrays that exec takes,
// with the texts they point into held beside them: made before fork, so that the child
// only reads them.
#pragma once

#include <string>
#include <vector>

#include "testkit/child_run.h"

class ExecTexts {
 public:
  explicit ExecTexts(const ChildRunRequest& request) {
    texts_.push_back(request.program);
    texts_.insert(texts_.end(), request.arguments.begin(), request.arguments.end());
    for (const auto& [name, value] : request.environment) envTexts_.push_back(name + "=" + value);
    for (std::string& text : texts_) argv_.push_back(text.data());
    argv_.push_back(nullptr);
    for (std::string& text : envTexts_) envp_.push_back(text.data());
    envp_.push_back(nullptr);
  }
  // The arrays point into the texts: never copied or moved.
  ExecTexts(const ExecTexts&) = delete;
  ExecTexts& operator=(const ExecTexts&) = delete;

  char** argv() { return argv_.data(); }
  char** envp() { return envp_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<std::string> envTexts_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};
