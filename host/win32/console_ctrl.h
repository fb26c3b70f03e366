// Ctrl-C, Ctrl-Break and the closing of the console window on Windows: a handler (run by
// Windows on a thread of its own) ends the child that runs now, through its Job Object,
// and removes the run's private directories before the process ends.
#pragma once

#include <string>

void notePrivateDirectory(const std::string& hostPath);
void forgetPrivateDirectory(const std::string& hostPath);

// The Job Object of the child that runs now (a HANDLE), forgotten before it is closed.
void noteChildJob(void* job);
void forgetChildJob();

// Installs the handler (once).
void installConsoleCtrlCleanup();

// What the handler does before the process ends: the child's job ended, the directories
// removed. The exit code the process then ends with.
unsigned long cleanupAfterConsoleEvent();
