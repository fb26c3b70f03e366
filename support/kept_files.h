// Files the run keeps open from one write to the next (the two text logs), by the path
// they were opened by. A kept file is only ever used while it still has its name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

struct KeptFiles {
  struct Kept {
    std::string path = {};
    std::unique_ptr<File> file = {};
  };
  std::vector<Kept> files = {};

  // The kept file of that path, or null.
  File* find(std::string_view path) {
    for (Kept& kept : files) {
      if (kept.path == path) return kept.file.get();
    }
    return nullptr;
  }
  void keep(std::string_view path, std::unique_ptr<File> file) {
    drop(path);
    files.push_back(Kept{std::string(path), std::move(file)});
  }
  void drop(std::string_view path) {
    std::erase_if(files, [&](const Kept& kept) { return kept.path == path; });
  }
};
