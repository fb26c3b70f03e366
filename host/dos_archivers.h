// The DOS archivers an ARCHIVE.DAT written for DOS names (PKUNZIP, ARJ, LHA, PAK, ZOO, RAR
// ...), none of which Linux has, carried out by the host's own means: a library for the
// formats it reads, Debian's programs for the others. Only FILE_ID.DIZ and DESC.SDI are
// taken out, as a DOS archiver asked for those names would: matched in any letter case,
// at the archive's top level only, left as regular files under those names in the
// extraction directory, each cut at the limits' file size.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/spawner.h"

enum class DosArchiver {
  kNone,     // not a DOS archiver: the command goes to the command processor
  kLibrary,  // ZIP, LHA/LZH, RAR, 7z: read by libarchive
  kArj,      // Debian's arj
  kArc,      // ARC and PAK: Debian's nomarch
  kZoo,      // Debian's unar
};

// The archiver the first word of a command part names: its base name in any letter case,
// with or without a DOS or host directory and .EXE or .COM.
DosArchiver dosArchiverOf(std::string_view commandPart);

// The Debian package that holds the program an archiver needs (empty for the library).
const char* debianPackageOf(DosArchiver archiver);

// The archiver the host carries out by its own means for a command part; kNone sends the
// command to the command processor as the sysop wrote it. On POSIX every DOS archiver is
// the host's; on Windows, one whose formats the library does not read (ARJ, ARC/PAK, ZOO)
// runs as written when its program is in PATH.
DosArchiver hostArchiverOf(std::string_view commandPart);

// The rest of the hint line after "NAME in ARCHIVE.DAT " when the program the host needs
// for the archiver is not there: what to install.
std::string missingArchiverAdvice(DosArchiver archiver);

// The description members an archive is searched for.
inline constexpr std::array<std::string_view, 2> kWantedDescriptions = {"FILE_ID.DIZ",
                                                                        "DESC.SDI"};

// The wanted name ("FILE_ID.DIZ" or "DESC.SDI") an archive member's path stands for: the
// member lies at the top level and its name is one of them in any letter case. Empty for
// any other member, one in a directory of the archive included.
std::string_view wantedDescriptionName(std::string_view memberPath);

struct DescriptionExtraction {
  // What the extraction returned, as a child's run would have.
  SpawnResult spawn = {};
  // A description member that was there but that no extractor could read: its name, the
  // archive and why, for the sysop. Nothing of it is left in the directory, and the
  // extraction counts as failed.
  std::string unreadable = {};
  // An archive whose listing could not be had (damaged, encrypted names, a listing
  // beyond what is read of one): why, for the sysop. The extraction counts as failed.
  std::string archiveUnreadable = {};
};

// Extracts FILE_ID.DIZ and DESC.SDI from the archive (host paths) into the directory, as
// the command processor would have run the DOS archiver: started false with the DOS error
// number when a program cannot be started, a non-zero exit status when the archive cannot
// be read. Debian's programs run within the limits; the library, in the process, keeps to
// the same time limit and to the decompressed bound, writes no more than
// fileSizeLimitBytes of each name and nothing else, and hands a member it cannot read to
// the Debian program for the format.
DescriptionExtraction extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                          const std::string& archiveHostPath,
                                          const std::string& destinationHostDir,
                                          const ChildLimits& limits);
