// The clock as text: the time and the date as the console, the logs and the notes show
// them.
#pragma once

#include <cstdint>

#include "host/clock.h"
#include "support/pstring.h"

// HH:MM:SS.
PString<8> timeText(Clock& clock);
// MM/DD/YYYY, or with withWeekday not 0 "Friday, 06/07/1996".
Text dateText(Clock& clock, std::uint8_t withWeekday);
