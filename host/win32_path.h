// Program paths as Windows host paths: a drive letter MLDDRIVES maps becomes its host
// directory, any other drive letter is the real drive; '/' becomes '\', each component
// takes its DOS form (blanks at the end of a base name or an extension dropped), and a
// path without a drive or a leading separator lies in the current directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/drive_map.h"

std::string win32HostPath(const DriveMap& drives, std::string_view path,
                          const std::string& currentDir);

// True when the path is the directory or lies inside it, letters compared without regard to
// ASCII case and '/' taken as '\' ("c:/users/x/temp/a.zip" lies inside "C:\Users\X\Temp\").
bool win32PathInside(std::string_view path, std::string_view dir);

// The directory a host path lies in ("C:\" for "C:\X"), and its last component.
std::string win32ParentOf(const std::string& hostPath);
std::string win32NameOf(const std::string& hostPath);
std::string win32Join(const std::string& dir, std::string_view name);
