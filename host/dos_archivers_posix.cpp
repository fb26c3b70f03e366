// The DOS archivers on a POSIX host: libarchive in a worker, Debian's programs for the rest.
#include "host/dos_archivers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/dos_extraction_posix.h"

// The place of the name in kWantedDescriptions. Whatever is not the first name gives 1, so only a
// wanted name may be passed.
std::size_t wantedIndex(std::string_view wanted) {
  return wanted == kWantedDescriptions[0] ? 0 : 1;
}

// lstat() does not follow links, so a symbolic link is not taken for a regular file even when it
// points to one.
bool isRegularFile(const std::string& path) {
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Brings a file extracted as "file_id.diz" to the wanted spelling "FILE_ID.DIZ" within the same
// directory. Anything but a regular file keeps its stored name, and a failed rename is not
// reported.
void takeAsWanted(const std::string& destination, const std::string& stored,
                  std::string_view wanted) {
  std::string from = destination + "/" + stored;
  std::string to = destination + "/" + std::string(wanted);
  if (!isRegularFile(from) || from == to) return;
  (void)::rename(from.c_str(), to.c_str());
}

DescriptionExtraction extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                          const std::string& archiveHostPath,
                                          const std::string& destinationHostDir,
                                          const ChildLimits& limits) {
  switch (archiver) {
    case DosArchiver::kLibrary:
      return extractWithLibrary(spawner, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kArj:
    case DosArchiver::kArc:
    case DosArchiver::kZoo:
      return extractWithProgram(spawner, archiver, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kNone:
      break;
  }
  // Reached for kNone, which has no extractor: nothing is written to the directory and both
  // message texts stay empty.
  DescriptionExtraction none;
  none.spawn = SpawnResult{1, 0, true};
  return none;
}
