// The DOS archivers an ARCHIVE.DAT written for DOS names (PKUNZIP, ARJ, LHA, PAK, ZOO, RAR
// ...), none of which Linux has, carried out by the host's own means: a library for the
// formats it reads, Debian's programs for the others. Only FILE_ID.DIZ and DESC.SDI are
// taken out, matched without regard to letter case as DOS would, as regular files under
// those names in the extraction directory, each cut at the limits' file size.
#pragma once

#include <string>
#include <string_view>

#include "host/spawner.h"

enum class DosArchiver {
  kNone,     // not a DOS archiver: the command goes to the command processor
  kLibrary,  // ZIP, LHA/LZH, RAR: read by libarchive
  kArj,      // Debian's arj
  kArc,      // ARC and PAK: Debian's nomarch
  kZoo,      // Debian's unar
};

// The archiver the first word of a command part names: its base name in any letter case,
// with or without a DOS or host directory and .EXE or .COM.
DosArchiver dosArchiverOf(std::string_view commandPart);

// The Debian package that holds the program an archiver needs (empty for the library).
const char* debianPackageOf(DosArchiver archiver);

// Extracts FILE_ID.DIZ and DESC.SDI from the archive (host paths) into the directory, as
// the command processor would have run the DOS archiver: started false with the DOS error
// number when a program cannot be started, a non-zero exit status when the archive cannot
// be read. Debian's programs run within the limits; the library, in the process, writes
// no more than fileSizeLimitBytes of each name, and nothing else.
SpawnResult extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                const std::string& archiveHostPath,
                                const std::string& destinationHostDir,
                                const ChildLimits& limits);
