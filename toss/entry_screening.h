// Screening of list entries that name no file for the file base: an entry naming a list
// (FILES.BBS, FILES.BB1 to .BB9) or a directory of the area, one naming a file that the
// area holds under a name longer than DOS allows, and an entry line from which no name
// can be read. Each is not taken: it is reported with one console row and one log event,
// and its list is kept.
#pragma once

#include <optional>
#include <string_view>

#include "support/pstring.h"
#include "toss/entry_outcome.h"
#include "toss/toss_state.h"

// True when the name is longer than DOS allows: more than 8 characters before the dot,
// more than 3 after it, or a second dot.
bool longerThanDos(std::string_view name);

// True when the entry line's first word is a name longer than DOS allows and the area
// holds a file or directory of that name, in any letter case.
bool namesLongHostName(TossState& state);

// Why the entry cannot be taken, if it names a list, a directory of the area or a file
// under a long name (listedLongName, as namesLongHostName found); nothing otherwise.
// Nothing is written.
std::optional<NotTaken> screenEntry(TossState& state);

// The name the entry stands for on the console and in the log: the listed word where the
// area holds it under a long name, the name its columns give otherwise.
Text entryShownName(const TossState& state);

// The row and event of an entry that is not taken, under its "File:" row.
void reportNotTaken(TossState& state, NotTaken why);

// The row and event of an entry line that names no file (namelessLine), read from the
// list at listPath, which the walk then keeps; why: no name, or a NUL among the columns.
NotTaken reportNamelessLine(TossState& state, std::string_view listPath);

// Name columns as they can be shown and logged: each control byte as a caret and a letter
// (a tab as ^I, byte 127 as ^?), trailing blanks left off.
Text shownColumns(std::string_view columns);
