// The parts of duplicates' copies that a killed run left: a copy grows under a name of
// its own in the duplicate directory ("~MLD0001.TMP" and on, see file_move.h) and takes
// the duplicate's name once whole; only a run ended with no chance to remove the part
// (kill -9, a crash of the host) leaves one. While the run holds the installation's lock
// no other run of the installation is making one, so every such name there that no
// other installation's run holds is a leftover.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

// The name is one a copy grows under: ~MLD, four digits, .TMP (any letter case).
bool isPartialCopyName(std::string_view name);

// Removes the files of such names in dir (the program's text, ending in a separator)
// that no copy being made holds the lock of (a run of another installation may move
// its duplicates into the same directory); returns the names removed. A directory that
// is not there holds none.
std::vector<std::string> removeLeftPartialCopies(FileSystem& files, std::string_view dir);
