// Drive letters on a POSIX host, from MLDDRIVES ("C=/srv/bbs;D=/mnt/cd|GAMESDISK01"),
// and the turning of a program path text into a host path text. Letter case is not
// resolved here: that needs the directories, and the file system does it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct DriveEntry {
  std::string hostDir = {};
  std::optional<std::string> label = {};
};

struct DriveMap {
  std::array<std::optional<DriveEntry>, 26> drives = {};  // A to Z
};

DriveMap parseDriveMap(std::string_view mlddrives);
// The map of the process's own MLDDRIVES (none set: no drive entries).
DriveMap driveMapFromEnvironment();

// The host path of a program path: a drive letter is replaced by its host directory,
// '\' becomes '/', a path without a drive is taken relative to currentDir unless it
// starts with a separator. Nothing when the drive has no entry (DOS error 3).
std::optional<std::string> toHostPath(const DriveMap& map, std::string_view path,
                                      std::string_view currentDir);

// The drive entry that a program path names through its letter, if any.
const DriveEntry* driveOf(const DriveMap& map, std::string_view path);
