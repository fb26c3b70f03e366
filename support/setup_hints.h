// Hint lines for the mistakes a sysop on Linux makes most, written on standard error
// beside the lines the run shows anyway, never instead of them: a DOS path on a drive
// that MLDDRIVES does not map, a data directory without FAREAS.DAT, an archiver that is
// not installed, an archiver ended at a limit, a setting that is no number, a description
// file no extractor can read, an archiver ended by the file-size limit.
#pragma once

#include <cstdint>
#include <string_view>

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

// A variable that should hold a whole number of seconds and does not; the default holds.
void hintBadSeconds(const Host& host, std::string_view variable, std::string_view value,
                    std::uint32_t mostSeconds, std::uint32_t defaultSeconds);

// A list kept because some of its entry lines name no file.
void hintListKept(const Host& host, std::string_view listPath, std::int32_t namelessLines);

// A description file the archive holds but that no extractor could read (what names it
// and why); the extraction counted as failed.
void hintUnreadableDescription(const Host& host, std::string_view archivePath,
                               std::string_view what);

// An archive whose own headers or listing could not be read (damaged, its names
// encrypted, a listing too long): why, and that the list's description stays.
void hintUnreadableArchive(const Host& host, std::string_view archivePath, std::string_view why);

// After an archiver that the file-size limit ended (SIGXFSZ).
void hintFileSizeCut(const Host& host, std::string_view command, std::uint64_t limitBytes);
