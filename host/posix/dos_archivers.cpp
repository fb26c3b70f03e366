// The DOS archivers on a POSIX host: libarchive in a worker, Debian's programs for the rest.
#include "host/dos_archivers.h"

#include <string>

#include "host/dos_extraction.h"

// Sends each extraction down one of two paths by archiver: the library's own, or the one that
// kArj, kArc and kZoo share.
DosArchiver hostArchiverOf(std::string_view commandPart) { return dosArchiverOf(commandPart); }

// The text begins at its verb, so the caller has to put the subject in front of it.
std::string missingArchiverAdvice(DosArchiver archiver) {
  std::string package = debianPackageOf(archiver);
  return "is carried out by Debian's " + package + " program, which is not installed: " +
         "apt-get install " + package;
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
  // Reached for kNone, and for a value outside the enumerators, as the switch has no default:
  // nothing is spawned, and the result is filled in by hand.
  DescriptionExtraction none;
  none.spawn = SpawnResult{1, 0, true};
  return none;
}
