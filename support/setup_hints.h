// Hint lines for the mistakes a sysop on Linux makes most, written on standard error
// beside the lines the run shows anyway, never instead of them: a DOS path on a drive
// that MLDDRIVES does not map, a data directory without FAREAS.DAT, an archiver that is
// not installed, an archiver ended at a limit, a description file no extractor can read,
// an archiver ended by the file-size limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

// When the path starts with a drive letter that MLDDRIVES does not map, a line naming the
// variable and the letter. True when it wrote one.
bool hintUnmappedDrive(const Host& host, std::string_view path);

// Before the FAREAS.DAT error box: where the program looked.
void hintMissingAreaFile(const Host& host, std::string_view dataDir);

// A DOS archiver whose program the host needs, when that program is missing: the advice
// (from the host) says what to install.
void hintMissingArchiver(const Host& host, std::string_view dosName, std::string_view advice);

// After an archiver command that the command processor could not find a program for.
void hintArchiverNotFound(const Host& host, std::string_view command);

// After an archiver that the program ended at one of its limits.
void hintArchiverStopped(const Host& host, std::string_view command, ChildStop stop,
                         const ChildLimits& limits);

// Why entry lines of one list were not taken, counted by reason, with the first few of
// the renames that would let the BBS serve files whose names are longer than DOS allows.
struct KeptListReasons {
  static constexpr std::size_t kRenamesShown = 5;
  struct Rename {
    std::string hostName;  // as the list spells it
    std::string dosName;   // the name its columns give
  };

  std::int32_t namelessLines = 0;  // only a directory or drive before the description
  std::int32_t nulNames = 0;       // a NUL byte in the name columns
  std::int32_t directories = 0;
  std::int32_t lists = 0;
  std::int32_t longNames = 0;
  std::vector<Rename> renames = {};  // at most kRenamesShown
  std::int32_t notMoved = 0;         // duplicates whose move failed
  std::string dupeDir = {};
  std::int32_t notPurged = 0;        // duplicates that -V could not delete
  std::int32_t others = 0;

  std::int32_t total() const {
    return namelessLines + nulNames + directories + lists + longNames + notMoved + notPurged +
           others;
  }
};

// A list kept because some of its entry lines were not taken: how many, why, and what
// to do about each reason.
void hintListKept(const Host& host, std::string_view listPath, const KeptListReasons& reasons);

// A description file the archive holds but that no extractor could read (what names it
// and why); the extraction counted as failed.
void hintUnreadableDescription(const Host& host, std::string_view archivePath,
                               std::string_view what);

// An archive whose own headers or listing could not be read (damaged, its names
// encrypted, a listing too long): why, and that the list's description stays.
void hintUnreadableArchive(const Host& host, std::string_view archivePath, std::string_view why);

// After an archiver that the file-size limit ended (SIGXFSZ).
void hintFileSizeCut(const Host& host, std::string_view command, std::uint64_t limitBytes);
