// toss/: the import run: its state, the per-entry steps (list reader, screening, checks,
// duplicates, outcomes, writer, duplicate log) and the area walk.
//
// TossState: the one working state of an import run: the area in hand, the list being
// read, the entry being turned into a file record, the route it takes, and the totals. The per-entry steps are procedures over it, each in its own module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "desc/archive_description.h"
#include "desc/description_lines.h"
#include "host/file_system.h"
#include "run/context.h"
#include "filebase/file_index_lookup.h"
#include "records/file_record.h"
#include "filebase/own_record_lookup.h"
#include "filebase/record_block.h"
#include "filebase/store_handle.h"
#include "support/pstring.h"
#include "support/unix_time.h"
#include "records/area_record.h"
#include "toss/entry_route.h"

struct TossState {
  explicit TossState(const Context& runContext) : context(runContext) {}

  const Context& context;
  TzCache tzCache = {};
  FileIndexTable fileIndex = {};
  StoreHandle fileRecords = {};  // the area's .FB, kept open across its entries
  StoreHandle extDescs = {};     // the area's .FBE
  // The list's records not written yet; the console and the logs are held with them.
  RecordBlock block = {};
  // The area whose .FB and .FBE are open (0: none yet).
  std::int32_t storesReadyFor = 0;
  OwnRecordNames ownRecordNames = {};
  DescriptionRun description = {};

  std::uint8_t swapKind = 0;
  std::int16_t listSuffix = 0;
  // Counted in 32 bits, so that a toss of more than 65,535 entries prints its totals
  // right; nothing stores them.
  std::int32_t filesFound = 0;
  std::int32_t entriesWritten = 0;
  std::int32_t areaNo = 0;
  // Duplicates whose move to the duplicate directory failed, all through the run.
  std::int32_t duplicatesNotMoved = 0;
  EntryRoute targetRecord = {};  // set afresh for every entry by its checks
  std::uint8_t listDone = 0;
  FileRecord fileRec = {};
  AreaRecord area = {};
  std::uint8_t descCount = 1;
  // Slots 1 to 50; index 0 is not used.
  DescLines descLines = {};
  PString<12> entryName = {};
  // The name columns of an entry line from which no name could be read, while entryName
  // is empty; empty otherwise.
  PString<12> namelessLine = {};
  // The entry line's first word as the list spells it (up to a blank or TAB), while
  // entryName holds the name its columns give; empty otherwise.
  PString<127> listedWord = {};
  // The area holds listedWord under a name longer than DOS allows (looked up once).
  bool listedLongName = false;
  // What the one look at a name in the area's file directory told for the entry in hand
  // (the path looked at, and its facts): every check of the entry's file takes it from
  // here. Dropped when the next entry starts; a step that removes the file says so.
  std::string lookedAtPath = {};
  std::optional<NameFacts> lookedAt = std::nullopt;
  PString<79> listName = {};
  PString<79> listDir = {};
  PString<127> pendingLine = {};

  void clearDescLines() {
    for (auto& line : descLines) line.clear();
  }
};

// The current DOS date and time as a DateTime.
DateTime currentDateTime(TossState& state);
// Gives fileRec its starting values; reservedTail is not touched.
void resetEntry(TossState& state);
