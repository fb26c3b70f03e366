// The private directories a run makes (where archivers extract) are removed however the
// run ends: on every exit by the process's cleanups, and when a signal that ends the
// program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) arrives, by its handler, before the signal
// ends the program as it would have.
#pragma once

#include <string>

// The handler's own record of a directory made, and of one removed again.
void notePrivateDirectory(const std::string& hostPath);
void forgetPrivateDirectory(const std::string& hostPath);

// Installs the handler for the ending signals the program does not ignore.
void installSignalCleanup();
