// The private directories a run makes (where archivers extract), and the copy it is
// making, are removed however the run ends: on every exit by the process's cleanups, and when a signal whose default
// action ends the process arrives, by its handler, before the signal ends the process as
// it would have (so the exit status is still 128 plus its number).
//
// Covered are SIGHUP SIGINT SIGQUIT SIGTERM SIGUSR1 SIGUSR2 SIGPIPE SIGALRM SIGVTALRM
// SIGPROF SIGIO SIGPWR SIGSTKFLT SIGXCPU SIGXFSZ and the real-time signals, which come from
// outside the program's own code (another process, a timer, a limit), and SIGSEGV SIGBUS
// SIGILL SIGFPE SIGABRT SIGTRAP SIGSYS, which its own code raises. A signal the program
// was started with ignored (SIGHUP under nohup) stays ignored, for its children too.
#pragma once

#include <signal.h>

#include <string>

// The handler's own record of a directory made, and of one removed again.
void notePrivateDirectory(const std::string& hostPath);
void forgetPrivateDirectory(const std::string& hostPath);

// The handler's own record of the one file the run is making under a name of its own
// (a duplicate's copy before it takes its real name): removed too, until forgotten.
void notePartialFile(const std::string& hostPath);
void forgetPartialFile(const std::string& hostPath);

// The process group of the child that runs now, killed by the handler before it removes
// anything; forgotten before the child is reaped, when its number could go to another.
void noteChildGroup(pid_t group);
void forgetChildGroup();

// A signal that ends the run, taken by the spawner while a child runs: the run ends by the
// first such signal, whatever comes after it. Kept once set.
void noteEndingSignal(int signal);

// The program ignores the signal (as nohup leaves SIGHUP): it is kept ignored.
bool programIgnores(int signal);

// Installs the handler for the covered signals the program does not ignore (once).
void installSignalCleanup();

// Adds to the set the covered signals from outside that the program does not ignore:
// those the spawner takes itself while a child runs, to end the child's group first.
void addOutsideEndingSignals(sigset_t* set);
