// What became of one entry line of a list. An entry lands when it becomes a record (new,
// refreshed or offline) or is skipped as the run's options or the data ask for (the same
// name in the area without refresh, a duplicate moved or purged, a missing file under
// -L, a disc whose label does not match); otherwise it is not taken, for one reason, and
// its list is kept whole. Every entry line ends in one outcome; one not yet known to
// have landed counts as not taken.
#pragma once

#include <cstdint>

#include "support/setup_hints.h"
#include "toss/toss_state.h"

enum class NotTaken : std::uint8_t {
  kNoName,     // only a directory or drive in the name columns
  kNulInName,  // a NUL byte in the name columns
  kDirectory,  // the entry names a directory of the area
  kList,       // the entry names a list (FILES.BBS, FILES.BB1 to .BB9)
  kLongName,   // the area holds the file under a name longer than DOS allows
  kNotMoved,   // a duplicate whose move (or, under -V, whose purge) failed
  kOther,      // no step said that the entry landed
};

struct EntryOutcome {
  bool landed = false;
  NotTaken reason = NotTaken::kOther;

  static EntryOutcome hasLanded() { return {true, NotTaken::kOther}; }
  static EntryOutcome notTaken(NotTaken why) { return {false, why}; }
};

// Counts an entry that was not taken among its list's reasons; the entry in hand gives a
// long name's rename, the options the duplicate directory.
void countNotTaken(KeptListReasons& reasons, NotTaken why, const TossState& state);

// The 8.3 name to rename a file with a long name to: the name the entry's columns give,
// without blanks and with one dot at most.
Text renameTarget(std::string_view entryName);
