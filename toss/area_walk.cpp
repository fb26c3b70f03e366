#include "toss/area_walk.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "console/last_run_note.h"
#include "console/log_append.h"
#include "desc/archive_description.h"
#include "desc/description_cleaning.h"
#include "host/dos_names.h"
#include "toss/duplicates.h"
#include "toss/entry_writer.h"
#include "support/file_deletion.h"
#include "support/file_presence.h"
#include "records/record_reader.h"
#include "support/setup_hints.h"
#include "support/run_end.h"
#include "support/text_file_reader.h"
#include "support/text_helpers.h"
#include "toss/entry_checks.h"
#include "toss/entry_outcome.h"
#include "toss/entry_screening.h"
#include "toss/list_reader.h"

namespace {

// The console and log bytes held before they are let out, records or none.
constexpr std::size_t kHeldOutputBytes = 64 * 1024;

Text areaNumberText(std::int32_t areaNo) { return padText(intToText(areaNo), 5, 'L', 1); }

Text paddedAreaName(const AreaRecord& area) {
  return padText(stripColourCodes(area.areaName), 40, 'R', 0);
}

void writeSkipLine(ConsoleDevice& console, const TossState& state) {
  writeColouredLine(console, "Base #" + areaNumberText(state.areaNo) + ": " +
                                 paddedAreaName(state.area) + "     `0Fcd-rom skipped.`07");
}

void writeAreaLine(ConsoleDevice& console, const TossState& state) {
  writeColouredLine(console, "\rBase #" + areaNumberText(state.areaNo) + ": " +
                                 paddedAreaName(state.area));
}

void writeCdMediaLine(ConsoleDevice& console, const TossState& state) {
  writePlainLine(console, "\rCD media skipped (#" + intToText(state.areaNo) + ": " +
                              stripColourCodes(state.area.areaName) + ")");
}

bool skipsCdRom(const TossState& state) {
  return state.area.isCdRom() && state.context.options.useCdRomAreas == 0;
}

// The lists the directory holds, from one search of it: a list name that no file of the
// directory matches in any letter case cannot pass the presence test, and is not asked
// for. Nothing when the search fails: every name is then asked for on its own.
std::optional<std::vector<std::string>> listsIn(FileSystem& files, std::string_view listDir) {
  std::vector<std::string> found;
  if (!files.findNames(std::string(listDir) + "FILES.BB?", &found).ok()) return std::nullopt;
  return found;
}

bool mayHoldList(const std::optional<std::vector<std::string>>& lists, std::string_view name) {
  if (!lists) return true;
  return std::any_of(lists->begin(), lists->end(), [&](const std::string& entry) {
    return equalsIgnoringAsciiCase(entry, name);
  });
}

Status tossAreaLists(TossState& state) {
  const Context& context = state.context;
  state.listDir = context.options.hasAltListDir() ? Text(context.options.altListDir)
                                                 : state.area.fileDir;
  const std::optional<std::vector<std::string>> lists = listsIn(context.host.files, state.listDir.view());
  for (state.listSuffix = 0; state.listSuffix <= 9; ++state.listSuffix) {
    state.listName = "FILES.BBS";
    if (state.listSuffix > 0) {
      state.listName = "FILES.BB";
      state.listName += static_cast<char>('0' + state.listSuffix);
    }
    Text path = state.listDir + state.listName;
    bool present = mayHoldList(lists, state.listName.view()) &&
                   fileExists(context.host.files, path);
    if (context.options.hasAltListDir() && !present) {
      writePlainLine(context.host.console, "ALTERNATE FILES.BB? PATH: Cannot find " + path);
    }
    if (present) {
      Status status = tossList(state);
      if (!status.ok()) return status;
    }
  }
  return Status::success();
}

// The description filters the run's options ask for.
DescriptionFilters descriptionFilters(const RunOptions& options) {
  DescriptionFilters filters;
  filters.blankHighAscii = options.keepHighAscii == 0;
  filters.normalizeCase = options.normalizeCase != 0;
  filters.stripCodes = options.keepColourCodes == 0;
  return filters;
}

// One entry's steps, in order, and what became of the entry. The duplicate check routes
// the entry, the presence check may route it anew, and the route decides whether the
// writer gets it. An entry lands only on the paths that say so.
Status tossEntry(TossState& state, EntryOutcome* outcome) {
  *outcome = EntryOutcome::notTaken(NotTaken::kOther);
  ConsoleDevice& console = state.context.host.console;
  forgetListedFile(state);
  state.listedLongName = namesLongHostName(state);
  writeColouredLine(console, "\r\n`09File: `07" + state.area.fileDir + entryShownName(state));
  if (std::optional<NotTaken> why = screenEntry(state)) {
    reportNotTaken(state, *why);
    *outcome = EntryOutcome::notTaken(*why);
    return Status::success();
  }
  state.targetRecord = EntryRoute();
  resetEntry(state);
  Status status = checkDuplicate(state, state.areaNo - 1);
  if (!status.ok()) return status;
  if (!state.targetRecord.isDuplicate()) {
    // A name that cannot be on disk names no archive either, as for a missing file.
    if (nameCanBeOnDisk(state.entryName)) {
      bool present = state.context.options.useArchiveDesc != 0 &&
                     listedNameFacts(state, state.entryName.view()).opensForReadWrite;
      // An archiver may run for the file: what waits is written and shown first, so that
      // the console does not stand still behind it.
      if (present) status = writeHeldRecords(state);
      if (!status.ok()) return status;
      status = takeArchiveDescriptionOf(state.context, state.description, state.area.fileDir,
                                        state.entryName, present, state.descLines,
                                        state.descCount);
      if (!status.ok()) return status;
    }
    cleanDescriptionLines(descriptionFilters(state.context.options), state.descLines,
                          state.descCount);
  }
  if (!checkMissingFile(state)) takeFileFacts(state);

  switch (state.targetRecord.kind()) {
    case EntryRoute::Kind::kAppend:
    case EntryRoute::Kind::kRefresh:
    case EntryRoute::Kind::kOffline:
      status = writeEntry(state);
      if (status.ok()) *outcome = EntryOutcome::hasLanded();
      return status;
    case EntryRoute::Kind::kSkipMissing:
      writeColouredLine(console, Text(kEntryIndent) + "`0Cfile does not exist`07");
      *outcome = EntryOutcome::hasLanded();
      return Status::success();
    case EntryRoute::Kind::kSkipSameArea:
    case EntryRoute::Kind::kSkipDuplicate:
      *outcome = EntryOutcome::hasLanded();
      return Status::success();
    case EntryRoute::Kind::kSkipNotMoved:
      ++state.duplicatesNotMoved;
      *outcome = EntryOutcome::notTaken(NotTaken::kNotMoved);
      break;
    case EntryRoute::Kind::kUnset:
      break;
  }
  reportNotTaken(state, outcome->reason);
  return Status::success();
}

// A list cut short by a failure: the entries before it are whole, and their records go
// down (or are reported as not written) before the run ends on the failure.
Status writtenBeforeEnd(TossState& state, const Status& failure) {
  (void)writeHeldRecords(state);
  return failure;
}

void purgeList(TossState& state, const Text& path) {
  const Context& context = state.context;
  writePlainLine(context.host.console, "Removing: " + path);
  writePlainLine(context.host.console, "");
  if (deleteFile(context.host.files, path) == 0) {
    logEvent(context, LogStatus::kFileAction, "Purged: " + path);
  } else {
    logEvent(context, LogStatus::kProblem, "Error purging: " + path);
  }
}

}  // namespace

std::uint8_t swapMask(int swapLocation) {
  switch (swapLocation) {
    case 1: return 2;  // EMS
    case 2: return 1;  // XMS
    default: return 0;  // disk, and anything unknown
  }
}

Status tossList(TossState& state) {
  const Context& context = state.context;
  const Host& host = context.host;
  Text path = state.listDir + state.listName;
  writePlainLine(host.console, "Found: " + path);
  writePlainLine(host.console, "");

  std::unique_ptr<File> listFile;
  Status status = host.files.open(path, OpenMode::kRead, &listFile);
  if (!status.ok()) return status;
  logEvent(context, LogStatus::kProgress, "Found FILES.BB?: " + path);

  TextFileReader reader(*listFile);
  state.listDone = 0;
  state.pendingLine.clear();
  KeptListReasons notTaken;
  HeldOutput* output = context.heldOutput;
  while (state.listDone == 0) {
    // The entry's lines wait with the records before it, and with its own.
    if (output != nullptr) output->hold();
    status = readEntry(state, reader);
    if (!status.ok()) return writtenBeforeEnd(state, status);
    switch (entryReadOf(state)) {
      case EntryRead::kEntry: {
        EntryOutcome outcome;
        status = tossEntry(state, &outcome);
        if (!status.ok()) return writtenBeforeEnd(state, status);
        if (!outcome.landed) countNotTaken(notTaken, outcome.reason, state);
        break;
      }
      case EntryRead::kNameless:
        countNotTaken(notTaken, reportNamelessLine(state, path.view()), state);
        break;
      case EntryRead::kListEnd:
        state.listDone = 1;
        break;
    }
    // Lines of entries that wrote nothing are not held for long either.
    if (output != nullptr && output->heldBytes() >= kHeldOutputBytes) {
      status = writeHeldRecords(state);
      if (!status.ok()) return status;
    }
  }
  // The list's last records go down before anything is said or done about the list.
  status = writeHeldRecords(state);
  if (!status.ok()) return status;
  listFile.reset();

  // A list with an entry line that was not taken stays, deletion asked for or not: that
  // line still holds what the sysop meant to list.
  if (notTaken.total() > 0) {
    hintListKept(host, path.view(), notTaken);
  } else if (context.options.purgeLists == 1 && !state.area.isCdRom()) {
    purgeList(state, path);
  }
  return Status::success();
}

namespace {

// The single area of -B: its record read on its own, its lists tossed unless it is a
// CD-ROM area the run leaves alone.
Status tossSingleArea(TossState& state, RecordFile& areaFile, std::int64_t areaCount) {
  ConsoleDevice& console = state.context.host.console;
  if (areaCount <= 0) return Status::success();
  state.areaNo = state.context.options.singleArea;
  std::array<std::uint8_t, AreaRecord::kSize> record = {};
  Status status = areaFile.read(state.areaNo, record);
  if (!status.ok()) return status;
  state.area = decodeAreaRecord(record);
  ++state.areaNo;
  writeAreaLine(console, state);
  if (skipsCdRom(state)) {
    writeCdMediaLine(console, state);
    return Status::success();
  }
  return tossAreaLists(state);
}

// Every area in FAREAS.DAT's order, as many records per host read as the scan takes. A
// CD-ROM area the run leaves alone is passed over with a line; in the last record it is
// shown, and ends the walk, as the single area would be. The walk covers the records
// counted at its start: a file that ends before them is a read error.
Status tossEveryArea(TossState& state, RecordFile& areaFile, std::int64_t areaCount) {
  ConsoleDevice& console = state.context.host.console;
  Status tossed = Status::success();
  RecordScanEnd end;
  Status read = readRecords(areaFile, 0, decodeAreaRecord, [&](const AreaRecord& area,
                                                               std::int64_t at) {
    if (at >= areaCount) return false;
    state.area = area;
    state.areaNo = static_cast<std::int32_t>(at + 1);
    if (skipsCdRom(state) && state.areaNo < areaCount) {
      writeSkipLine(console, state);
      return true;
    }
    writeAreaLine(console, state);
    if (skipsCdRom(state)) {
      writeCdMediaLine(console, state);
      return false;
    }
    tossed = tossAreaLists(state);
    return tossed.ok();
  }, &end);
  if (!read.ok()) return read;
  if (!tossed.ok()) return tossed;
  if (end.next < areaCount) return Status::failure(DosError::kDiskRead, "read", areaFile.path());
  return Status::success();
}

Status tossAreasOf(TossState& state, RecordFile& areaFile) {
  std::int64_t areaCount = 0;
  Status status = areaFile.count(&areaCount);
  if (!status.ok()) return status;
  if (state.context.options.singleArea != -1) return tossSingleArea(state, areaFile, areaCount);
  return tossEveryArea(state, areaFile, areaCount);
}

}  // namespace

namespace {

RunStop tossAreasWith(const Context& context) {
  const Host& host = context.host;
  TossState state(context);
  state.swapKind = swapMask(runSwapLocation(context));
  initSpawnKit(host.spawner, context.options.tempDir, state.swapKind);
  writeLogHeader(context);
  state.clearDescLines();
  state.entryName.clear();

  Text areaPath = context.config.dataDir + "FAREAS.DAT";
  if (!fileExists(host.files, areaPath)) {
    hintMissingAreaFile(host, context.config.dataDir);
    showFileAccessError(host, "FAREAS.DAT");
    return RunStop::refused(ExitCode::kRefused);
  }
  RecordFile areaFile;
  Status status = areaFile.open(host.files, areaPath, OpenMode::kRead, AreaRecord::kSize);
  if (status.ok()) status = tossAreasOf(state, areaFile);
  // However the walk ended, the archivers' directory goes now, while the file system the
  // run made it through is still there.
  removeExtractionDir(host.files, state.description.extraction);
  if (!status.ok()) return RunStop::onFailure(status);
  areaFile.close();

  status = writeLastRunNote(context, 1);
  if (!status.ok()) return RunStop::onFailure(status);
  writePlainLine(host.console, "");
  writePlainLine(host.console, "Number of FILES.BBS records...: " + intToText(state.entriesWritten));
  writePlainLine(host.console, "Number of file records written: " + intToText(state.filesFound));
  // The run went through, yet files it was to move stay where they were.
  if (state.duplicatesNotMoved > 0) return RunStop::completedWith(ExitCode::kDuplicatesNotMoved);
  return RunStop::goOn();
}

}  // namespace

RunStop tossAreas(const Context& runContext) {
  // The toss's console and logs go through the held output, which lets them out once
  // the records they tell of are on disk.
  const Host& runHost = runContext.host;
  HeldOutput held(runHost.console, [&](std::string_view path, std::string_view header,
                                       std::string_view bytes) {
    (void)appendToLog(runHost.files, path, header, bytes, runContext.keptLogs);
  });
  const Host host{runHost.files,   runHost.clock,   runHost.environment, held,
                  runHost.probes,  runHost.spawner, runHost.process};
  const Context context{host, runContext.options, runContext.config, runContext.environment,
                        runContext.keptLogs, &held};
  RunStop stop = tossAreasWith(context);
  held.release();
  return stop;
}
