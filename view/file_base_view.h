// What mldview shows of an installation's file base: the areas, an area's records, the
// file index, and the integrity check. Each returns the text to print and an exit code;
// nothing here ends the process or writes a file.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"

struct ViewOutput {
  int exitCode = 0;
  std::string text = {};    // standard output
  std::string errors = {};  // standard error
};

// dataDir ends in a separator and holds FAREAS.DAT, FAREAS.IDX and FILES.IDX.
ViewOutput viewAreas(FileSystem& files, std::string_view dataDir);
// The area by its FAREAS.IDX name (any letter case) or its number as the console shows it
// (1 for the first record).
ViewOutput viewArea(FileSystem& files, std::string_view dataDir, std::string_view area);
ViewOutput viewIndex(FileSystem& files, std::string_view dataDir);
// Every problem on a line of its own, with the file and the record; exit code 0 when
// there is none, 1 when there is one, 2 when the installation cannot be read at all.
ViewOutput checkFileBase(FileSystem& files, std::string_view dataDir);
