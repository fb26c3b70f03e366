// The mark that tells whose a private directory is: a file beside it, of its name and
// ".PID", holding the process id of the run that made it and that process's start time
// (clock ticks after boot, from /proc/PID/stat), so that a later process given the same
// id is not taken for the maker. A run finds by the mark the directories that runs no
// longer alive left (a kill -9 gives no chance to remove them), and never takes one a
// live run holds, of this installation or another that shares the directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kOwnerMarkSuffix = ".PID";

// Makes, inside hostParent, a new directory that only this user can enter under an
// unguessable name (MLD and six characters) and its mark, the mark first, so that no
// directory of that name is ever there unmarked. *hostDir: the directory's host path.
// Returns 0, or the errno of the failure.
int makeMarkedPrivateDirectory(const std::string& hostParent, std::string* hostDir);

// The private directories inside hostParent (names MLD and six characters) that are
// this user's, with a mark of this user whose maker is no longer alive. A directory
// without a mark, or one whose maker cannot be told, is never among them. Links are
// never followed. In byte order.
std::vector<std::string> abandonedPrivateDirectories(const std::string& hostParent);

// Marks of this user inside hostParent whose directory is gone and whose maker is no
// longer alive (the maker was killed between removing the one and the other).
std::vector<std::string> abandonedMarks(const std::string& hostParent);
