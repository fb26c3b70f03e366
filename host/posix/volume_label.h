// Volume labels on a POSIX host: the DOS form of a label, and the label of the
// filesystem that holds a host path, found among the device links that name block
// devices by their labels (/dev/disk/by-label, with udev's \xNN escapes in the names).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/dos_names.h"

inline constexpr const char* kLabelLinkDir = "/dev/disk/by-label";

// Undoes the \xNN escapes in the name of a label link ("MY\x20DISC" is "MY DISC").
std::string decodeLabelLinkName(std::string_view name);

// The label of the filesystem that holds hostPath (or its nearest existing ancestor):
// the first link in linkDir, in byte order, to the block device of that filesystem.
// Nothing when no link names it.
std::optional<std::string> filesystemLabel(const std::string& hostPath,
                                           const std::string& linkDir = kLabelLinkDir);
