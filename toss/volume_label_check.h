// The check of a CD-ROM area's disc: the label of the volume in the drive against the
// label the area record holds.
#pragma once

#include <string_view>

#include "host/file_system.h"

// True when the volume label of the drive holding the pattern's directory, in DOS form
// with its ninth character (the dot) taken out, equals label exactly.
bool volumeLabelMatches(FileSystem& files, std::string_view pattern, std::string_view label);
