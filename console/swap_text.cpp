/*
 * Maps a swap location to a ten-character text; only location 0 varies with the use.
 */
#include "console/swap_text.h"

PString<10> swapText(int swapLocation, SwapTextUse use) {
  switch (swapLocation) {
    case 0: return use == SwapTextUse::kConsoleLine ? "DISK space" : "Disk space";
    case 1: return "EMS memory";
    case 2: return "XMS memory";
    default: return "Disk file.";
  }
}
