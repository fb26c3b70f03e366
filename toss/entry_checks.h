// The entry checks: whether the listed file is present in the area's file directory,
// what becomes of a missing one (an offline entry, or under -L an entry passed by), and
// the size, date and download points of a present one, all filled into the toss state's
// file record.
#pragma once

#include <string_view>

#include "toss/toss_state.h"

// A DOS file name holds no '/', so a listed name with one (taken as DOS takes the name
// columns, "AB 12/15") names no file: on this host the '/' would lead into another
// directory. Such a file is never looked for, moved or deleted; it counts as missing.
bool nameCanBeOnDisk(std::string_view entryName);

// The facts of fileDir + name, looked at once for the entry in hand: the screen, the
// presence check, the description step and the facts step all take them from here.
const NameFacts& listedNameFacts(TossState& state, std::string_view name);
// The entry's file has left the area (moved or purged as a duplicate).
void noteListedFileGone(TossState& state);
// The next entry's file is looked at afresh.
void forgetListedFile(TossState& state);

// False when the listed file is present. True when it is missing: fileRec is then an
// offline entry and the route says so (a duplicate stays passed by), or, with offline
// entries off, fileRec is left as it was and the route passes the entry by as missing.
bool checkMissingFile(TossState& state);

// Fills fileRec for a present file: name, description, flags, size, file date, points.
void takeFileFacts(TossState& state);
