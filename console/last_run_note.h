// The last-run note: one ShortMessageRecord appended to the BBS's SHORTMSG.DAT at the end
// of every import run, saying when the program last ran. The file is never created here.
#pragma once

#include <cstdint>

#include "run/context.h"
#include "records/short_message_record.h"
#include "host/dos_error.h"
#include "support/pstring.h"

// "MELDITOR.EXE last executed on MM/DD/YYYY @ HH:MM:SS" and two blanks.
PString<160> lastRunNoteText(const Context& context);

// Appends the note for recipient after the file's last whole record. Nothing with -H or
// when SHORTMSG.DAT is not there; a failed open or size is a failure for the run to end
// on; a failed write is passed over (the file is cut back to its last whole record).
Status writeLastRunNote(const Context& context, std::int32_t recipient);
