// Screening of list entries that name no file for the file base: an entry naming a list
// (FILES.BBS, FILES.BB1 to .BB9) or a directory of the area, and an entry line from which
// no name can be read. Each is reported with one console row and one log event.
#pragma once

#include <string_view>

#include "support/pstring.h"
#include "toss/toss_state.h"

// True when the entry names a list or a directory of the area: its row and event are
// written, and the walk passes the entry over without a record.
bool passOverNonFile(TossState& state);

// The row and event of an entry line that names no file (namelessLine), read from the
// list at listPath, which the walk then keeps.
void reportNamelessLine(TossState& state, std::string_view listPath);

// Name columns as they can be shown and logged: each control byte as a caret and a letter
// (a tab as ^I, byte 127 as ^?), trailing blanks left off.
Text shownColumns(std::string_view columns);
