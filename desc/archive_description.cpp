#include "desc/archive_description.h"

#include <algorithm>
#include <memory>
#include <string>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "host/dos_archivers.h"
#include "support/file_deletion.h"
#include "support/file_presence.h"
#include "support/setup_hints.h"
#include "support/text_file_reader.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kFileIdName = "FILE_ID.DIZ";
constexpr std::string_view kDescSdiName = "DESC.SDI";
constexpr std::size_t kCommandPartChars = 78;
constexpr std::size_t kFileLineChars = 78;
constexpr std::size_t kFileLinesKept = 49;

// An extracted file counts only when it is a regular file of its own name: a link an
// archive carried is no description, whatever it points at.
bool extractedFileExists(FileSystem& files, std::string_view path) {
  std::unique_ptr<File> file;
  return files.open(path, OpenMode::kReadWriteNoLink, &file).ok();
}

// The archiver table, read at its first use; a missing table is reported and then stops
// the run through its failing open.
Status loadArchivers(const Context& context, DescriptionRun& run) {
  if (run.archivers.loaded) return Status::success();
  const Host& host = context.host;
  Text path = context.config.dataDir + "ARCHIVE.DAT";
  if (!fileExists(host.files, path)) {
    writeColouredLine(host.console, "`03Cannot locate the ARCHIVE.DAT data file.");
  }
  return loadArchiverTable(host.files, path, run.archivers);
}

// The command part: the characters of the command text before its first '~', at most 78.
std::string_view commandPartOf(const ArchiverRecord& archiver) {
  std::string_view text = archiver.commandText.view();
  std::size_t tilde = text.find('~');
  std::string_view part =
      tilde == std::string_view::npos ? std::string_view() : text.substr(0, tilde);
  return part.substr(0, std::min(part.size(), kCommandPartChars));
}

// The command part, then the archive and the extraction directory as host paths, each
// quoted as the command processor reads it so that it stays one word.
std::string commandFor(Spawner& spawner, std::string_view part, const std::string& archiveHost,
                       const std::string& dirHost) {
  return std::string(part) + " " + spawner.quotedForCommandProcessor(archiveHost) + " " +
         std::string(kFileIdName) + " " + std::string(kDescSdiName) + " " +
         spawner.quotedForCommandProcessor(dirHost);
}

// The bounds every archiver runs in: the run's time limit, the size of each file it
// writes, and what the extraction directory may hold.
ChildLimits extractionLimits(const RunOptions& options, const std::string& dirHost) {
  ChildLimits limits;
  limits.timeLimitMs = options.archiverTimeLimitSeconds * 1000u;
  limits.fileSizeLimitBytes = kExtractedFileCapBytes;
  limits.watchedDirectory = dirHost;
  limits.directoryLimitBytes = kExtractionDirCapBytes;
  limits.decompressedLimitBytes = kDecompressedCapBytes;
  limits.workerMemoryBytes = kWorkerMemoryCapBytes;
  limits.workerProcessorSeconds = kWorkerProcessorSeconds;
  return limits;
}

// Runs the archiver: a DOS archiver's formats by the host's own means, any other command
// through the command processor. What it returned, and whether it was ended at a limit;
// a description file that came out but could not be read counts as a failure too.
SpawnResult runArchiver(const Context& context, DescriptionRun& run, int swapLocation,
                        std::string_view part, std::string_view archivePath,
                        bool& unreadableMember) {
  const Host& host = context.host;
  const std::string& dir = *run.extraction.path;
  std::string archiveHost, dirHost;
  if (!host.files.hostPath(archivePath, &archiveHost).ok() ||
      !host.files.hostPath(std::string_view(dir).substr(0, dir.size() - 1), &dirHost).ok()) {
    reportExternalFailure(host, run.kit, swapLocation, DosError::kPathNotFound);
    return SpawnResult{DosError::kPathNotFound, DosError::kPathNotFound, false};
  }
  const ChildLimits limits = extractionLimits(context.options, dirHost);
  DosArchiver dos = hostArchiverOf(part);
  SpawnResult result;
  if (dos == DosArchiver::kNone) {
    result = runExternal(host, run.kit, swapLocation,
                         commandFor(host.spawner, part, archiveHost, dirHost), limits);
  } else {
    std::string unreadable, archiveUnreadable;
    result = runWithLines(host, run.kit, swapLocation, [&] {
      DescriptionExtraction extraction =
          extractDescriptions(host.spawner, dos, archiveHost, dirHost, limits);
      unreadable = extraction.unreadable;
      archiveUnreadable = extraction.archiveUnreadable;
      return extraction.spawn;
    });
    if (!result.started && result.errorCode == DosError::kFileNotFound) {
      hintMissingArchiver(host, part.substr(0, part.find(' ')), missingArchiverAdvice(dos));
    }
    if (!unreadable.empty()) {
      hintUnreadableDescription(host, archivePath, unreadable);
      unreadableMember = true;
    } else if (!archiveUnreadable.empty() && result.stoppedBy == ChildStop::kNone) {
      hintUnreadableArchive(host, archivePath, archiveUnreadable);
    }
  }
  if (result.stoppedBy != ChildStop::kNone) hintArchiverStopped(host, part, result.stoppedBy, limits);
  if (result.endedByFileSize && result.stoppedBy == ChildStop::kNone) {
    hintFileSizeCut(host, part, limits.fileSizeLimitBytes);
  }
  return result;
}

void deleteExtractedFiles(const Context& context, std::string_view dir) {
  FileSystem& files = context.host.files;
  for (std::string_view name : {kFileIdName, kDescSdiName}) {
    Text path = Text(dir) + name;
    if (!extractedFileExists(files, path)) continue;
    if (deleteFile(files, path) != 0) {
      logEvent(context, LogStatus::kFailure, "Error purging " + Text(dir) + name);
    }
  }
}

// Whatever else the archiver left (a link or a directory of a description's name, other
// members) goes too, so that the next archive starts from an empty directory and never
// takes another archive's file for its own.
void clearExtractionDir(FileSystem& files, const ExtractionDir& extraction) {
  if (extraction.made()) (void)files.emptyDirectory(*extraction.path);
}

}  // namespace

Status readDescriptionFile(FileSystem& files, std::string_view path, DescLines& lines,
                           std::uint8_t& descCount) {
  std::unique_ptr<File> file;
  Status status = files.open(path, OpenMode::kReadNoLink, &file);
  if (!status.ok()) return status;
  TextFileReader reader(*file, kDescriptionFileBytes);
  std::size_t n = 1;
  while (n <= kFileLinesKept && !reader.atEnd()) {
    Text line;
    status = reader.readLine(kFileLineChars, line);
    if (!status.ok()) return status;
    lines[n++] = line;  // cut to the slot's 45 characters
  }
  // Lines after the 49th are dropped unread: nothing of them would be kept.
  std::size_t old = std::min<std::size_t>(descCount, kDescSlots);
  for (std::size_t slot = n; slot <= old; ++slot) lines[slot].clear();
  descCount = static_cast<std::uint8_t>(n);
  return Status::success();
}

Status takeArchiveDescription(const Context& context, DescriptionRun& run,
                              std::string_view fileDir, std::string_view entryName,
                              DescLines& lines, std::uint8_t& descCount) {
  if (context.options.useArchiveDesc == 0) return Status::success();
  bool present = fileExists(context.host.files, Text(fileDir) + entryName);
  return takeArchiveDescriptionOf(context, run, fileDir, entryName, present, lines, descCount);
}

Status takeArchiveDescriptionOf(const Context& context, DescriptionRun& run,
                                std::string_view fileDir, std::string_view entryName,
                                bool filePresent, DescLines& lines, std::uint8_t& descCount) {
  if (context.options.useArchiveDesc == 0) return Status::success();
  const Host& host = context.host;
  Text archivePath = Text(fileDir) + entryName;
  if (!filePresent) return Status::success();

  Text wanted = fileExtOf(entryName);
  if (!wanted.empty()) wanted.erase(0, 1);  // the dot
  // A short extension read from the name columns keeps the blanks after it ("FOO.7Z  text"
  // gives "FOO.7Z "); no ARCHIVE.DAT record names an extension with blanks, and the file
  // itself is found without them, so they are no part of the archive's type.
  while (!wanted.empty() && wanted.back() == ' ') wanted.cut(wanted.size() - 1);
  Status status = loadArchivers(context, run);
  if (!status.ok()) return status;
  const ArchiverRecord* archiver = findArchiver(run.archivers, wanted);
  if (archiver == nullptr) {
    writePlainLine(host.console, "Cannot determine archive type; using files.bb? desc. ");
    logEvent(context, LogStatus::kProblem, "Cannot determine archive: " + archivePath);
    logEvent(context, LogStatus::kProgress, "Using FILES.BB? description for: " + Text(entryName));
    return Status::success();
  }

  const int swapLocation = runSwapLocation(context);
  Status made = ensureExtractionDir(host.files, host.process, context.options.tempDir,
                                    run.extraction);
  if (!made.ok()) {
    reportExternalFailure(host, run.kit, swapLocation, made.code);
  } else {
    bool unreadableMember = false;
    SpawnResult result = runArchiver(context, run, swapLocation, commandPartOf(*archiver),
                                     archivePath, unreadableMember);
    // An archiver that failed or was ended at a limit may have left its files
    // half-written: none counts. A description file that could not be read leaves the
    // list's description, even beside another one that could.
    bool failed = !result.started || result.exitStatus != 0;
    if (failed || result.stoppedBy != ChildStop::kNone || unreadableMember) {
      clearExtractionDir(host.files, run.extraction);
    }
  }

  const std::string& dir = *run.extraction.path;
  Text fileIdPath = Text(dir) + kFileIdName;
  Text descSdiPath = Text(dir) + kDescSdiName;
  bool haveFileId = run.extraction.made() && extractedFileExists(host.files, fileIdPath);
  bool haveDescSdi = run.extraction.made() && !haveFileId &&
                     extractedFileExists(host.files, descSdiPath);
  if (!haveFileId && !haveDescSdi) {
    writePlainLine(host.console,
                   Text(kEntryIndent) + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
    logEvent(context, LogStatus::kProgress,
             "Archive has no file_id.DIZ/desc.SDI: " + Text(entryName));
    clearExtractionDir(host.files, run.extraction);
    return Status::success();
  }

  const Text& descPath = haveFileId ? fileIdPath : descSdiPath;
  Text descName = fileNameOf(descPath);
  writePlainLine(host.console, Text(kEntryIndent) + "Using archive " + descName +
                                   " contents as description");
  logEvent(context, LogStatus::kProgress, "Using archive " + descName + " for description");
  status = readDescriptionFile(host.files, descPath, lines, descCount);
  if (!status.ok()) return status;
  deleteExtractedFiles(context, dir);
  clearExtractionDir(host.files, run.extraction);
  return Status::success();
}
