// view/: mldview: the viewer, the checker, the list export and the published catalogues.
//
// What mldview shows of an installation's file base: the areas, an area's records, the
// file index, and the integrity check. Each returns an exit code and what goes to
// standard error, and hands its standard output over as it goes; nothing here ends the
// process or writes a file. Store files are read record by record, never whole, and
// every text taken from a record is shown in the console's form (no control bytes).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "view/shown_text.h"

struct ViewOutput {
  int exitCode = 0;
  std::string text = {};    // standard output, when no sendText takes it
  std::string errors = {};  // standard error
};

struct ViewOptions {
  TextForm form = {};
  // When set, standard output goes here in blocks as the view goes on instead of into
  // ViewOutput::text, so that a view of any length holds no more than a block of it.
  std::function<void(std::string_view)> sendText = {};
};

// dataDir ends in a separator and holds FAREAS.DAT, FAREAS.IDX and FILES.IDX.
ViewOutput viewAreas(FileSystem& files, std::string_view dataDir,
                     const ViewOptions& options = {});
// The area by its FAREAS.IDX name, its number as the console shows it (1 for the first
// record) or the base name of its .FB, any letter case, tried in that order.
ViewOutput viewArea(FileSystem& files, std::string_view dataDir, std::string_view area,
                    const ViewOptions& options = {});
ViewOutput viewIndex(FileSystem& files, std::string_view dataDir,
                     const ViewOptions& options = {});
// Every problem on a line of its own, with the file and the record; exit code 0 when
// there is none, 1 when there is one, 2 when the installation cannot be read at all
// (FAREAS.DAT or FILES.IDX missing or unreadable).
ViewOutput checkFileBase(FileSystem& files, std::string_view dataDir,
                         const ViewOptions& options = {});
