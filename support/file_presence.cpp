/*
 * The answer is the host's read-write open; why it failed is lost.
 */
#include "support/file_presence.h"

bool fileExists(FileSystem& files, std::string_view path) { return files.opensForReadWrite(path); }
