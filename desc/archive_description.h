// desc/: descriptions: the archiver table, the external program runner, the extraction
// directory, the archive descriptions and description cleaning.
//
// Archive descriptions: for an entry whose archive type ARCHIVE.DAT knows, the archiver
// is run to extract FILE_ID.DIZ and DESC.SDI, and the one that came out (FILE_ID.DIZ
// first) replaces the list's description. What the step keeps for the whole run (the
// spawn kit, the archiver table, the extraction directory) is a DescriptionRun.
#pragma once

#include <cstdint>
#include <string_view>

#include "desc/archiver_table.h"
#include "desc/description_lines.h"
#include "desc/external_runner.h"
#include "desc/extraction_dir.h"
#include "run/context.h"

struct DescriptionRun {
  SpawnKit kit = {};
  ArchiverTable archivers = {};
  ExtractionDir extraction = {};
};

// The longest part of a description file that is read: 49 lines of 78 characters and
// their line ends. A larger (or endless) file costs no more than this.
inline constexpr std::uint64_t kDescriptionFileBytes = 49 * (78 + 2);

// What an archiver may cost: the largest file it may write (a write beyond it fails, so
// an archive that unpacks to gigabytes puts no more than this on the disk), a few times
// what is read of a description, and what the extraction directory may hold in all.
inline constexpr std::uint64_t kExtractedFileCapBytes = 64 * 1024;
static_assert(kExtractedFileCapBytes >= 16 * kDescriptionFileBytes);
inline constexpr std::uint64_t kExtractionDirCapBytes = 16 * kExtractedFileCapBytes;
// What the host's own extraction may decompress of one archive, the members it passes
// over and what a compressed stream around the archive gives included. Real archives of
// the DOS years came on floppies and CD-ROMs: the largest hold a few hundred MB, so 2 GiB
// passes every one of them with room to spare, while a bomb (gigabytes of zeros in a
// small upload) is ended after a few seconds of work, if MLDARCTIME does not end it first.
inline constexpr std::uint64_t kDecompressedCapBytes = 2ull * 1024 * 1024 * 1024;
// What the host's own extraction may map of memory beyond what the program holds. The
// archivers of the DOS years kept their dictionaries and models within a few MiB (RAR 2's
// 4 MiB the largest), and today's largest defaults (7-Zip's 64 MiB for LZMA, a ZIP PPMd
// model of at most 256 MiB) fit too; an upload that declares a dictionary of gigabytes is
// refused when the library asks for it.
inline constexpr std::uint64_t kWorkerMemoryCapBytes = 512ull * 1024 * 1024;
// The processor time the host's own extraction may spend on one archive. It unpacks
// deflate and LHA, the DOS years' methods, at a few hundred MB a second, so even an
// archive of a few hundred MB whose description comes last needs a second or two, while
// the slow bombs (PPMd, bzip2, lh5 over gigabytes of repeats) meet this long before the
// decompressed bound. Time spent waiting for a slow disk does not count.
inline constexpr std::uint32_t kWorkerProcessorSeconds = 5;

// The entry's file is fileDir + entryName (entryName as the list gives it, upper case).
// A failure, for the run to end on, when ARCHIVE.DAT or the description file cannot be
// read.
[[nodiscard]] Status takeArchiveDescription(const Context& context, DescriptionRun& run,
                                            std::string_view fileDir,
                                            std::string_view entryName, DescLines& lines,
                                            std::uint8_t& descCount);
// The same for a caller that knows already whether the file opens for reading and
// writing (filePresent): the host is not asked again.
[[nodiscard]] Status takeArchiveDescriptionOf(const Context& context, DescriptionRun& run,
                                              std::string_view fileDir,
                                              std::string_view entryName, bool filePresent,
                                              DescLines& lines, std::uint8_t& descCount);

// Reads a description file into lines 1 to 49 and sets descCount to one more than the
// lines stored, emptying the slots the old description used beyond them.
[[nodiscard]] Status readDescriptionFile(FileSystem& files, std::string_view path,
                                         DescLines& lines, std::uint8_t& descCount);
