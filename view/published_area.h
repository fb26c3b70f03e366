// The file base as the publishing commands read it: the areas of FAREAS.DAT in record
// order, and each area's records with their description lines gathered from the .FBE.
// Nothing is written and no lock is taken: the records of a .FB are those it held when
// its reading began, and the .FBE is counted after the .FB, so a record the toss appends
// meanwhile is either read whole, chain included, or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "records/area_record.h"
#include "records/file_record.h"
#include "support/pstring.h"

struct PublishedFile {
  std::int64_t recordNo = 0;
  // The record's listed fields; its description is read into lines only.
  FileListing record = {};
  // The main description first, then the extended lines; empty lines after the last
  // line with text are left out (they are the unused lines of the last .FBE record).
  std::vector<PString<45>> lines = {};
  // Empty, or the line that says why its description chain broke off before its end (the
  // .FBE cut short or not a file, a chain that loops): the lines are those read up to there.
  std::string damage = {};

  bool offline() const { return (record.flags & FileFlag::kOffline) != 0; }
};

// Each area of FAREAS.DAT in turn, numbered from 0; onArea returns false to stop. The
// result is empty, or the line that says why FAREAS.DAT could not be read.
std::string forEachArea(FileSystem& files, std::string_view dataDir,
                        const std::function<bool(std::int64_t, const AreaRecord&)>& onArea);

// The area that `wanted` names (as mldview list takes it); the result is empty, or the
// line that says why there is none.
std::string findNamedArea(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                          std::int64_t* areaNo, AreaRecord* area);

// The records of the area's .FB in order, each with its description lines. A missing
// .FB is an area without files. The result is empty, or the line that says why the .FB
// could not be read (records handed out before a failed read stay handed out). With
// readAhead the next blocks of the .FB and .FBE are read on second threads meanwhile: for
// the program's own file system only.
std::string forEachFile(FileSystem& files, const AreaRecord& area,
                        const std::function<void(const PublishedFile&)>& onFile,
                        bool readAhead = false);
