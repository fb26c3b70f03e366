// The DOS archivers on Windows: the formats libarchive reads in the process. ARJ, ARC/PAK
// and ZOO have no reader here: such a name gives what a missing program gives, so the
// sysop is told to put the archiver's own program in ARCHIVE.DAT.
#include "host/dos_archivers.h"

#include "host/dos_error.h"
#include "host/dos_extraction.h"

DescriptionExtraction extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                          const std::string& archiveHostPath,
                                          const std::string& destinationHostDir,
                                          const ChildLimits& limits) {
  DescriptionExtraction out;
  switch (archiver) {
    case DosArchiver::kLibrary:
      return extractWithLibrary(spawner, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kArj:
    case DosArchiver::kArc:
    case DosArchiver::kZoo:
      out.spawn = SpawnResult{DosError::kFileNotFound, DosError::kFileNotFound, false};
      return out;
    case DosArchiver::kNone:
      break;
  }
  out.spawn = SpawnResult{1, 0, true};
  return out;
}
