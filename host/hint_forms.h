// The pieces of the hint lines that are written in the host's own terms: the command
// processor to name and the exit status by which it says a command's program is not there,
// how a double quote reaches the program through the command line, and the example paths
// and variable settings a sysop of this host would type.
#pragma once

#include <string>
#include <string_view>

// What to do when the command processor cannot start.
std::string_view commandProcessorAdvice();

// Why a value option's double quotes are lost and how to type the parameter (which holds
// them) so that it arrives as it stands.
std::string quotedParameterAdvice(std::string_view parameter);

// True where the command line hands a POSIX shell's single quotes to the program as part
// of the word (cmd.exe), so that a word written for such a shell ('-B"UTIL"') arrives with
// them; false where the shell takes them away itself and a word that still holds them was
// meant so.
bool commandLineKeepsSingleQuotes();

// After "WORD is written for a POSIX shell, ": why its quotes do not serve here and how to
// type the option it stands for (which holds a value's double quotes) on this host.
std::string singleQuotedAdvice(std::string_view option);

// How to map a drive letter to a host directory, as the sysop types it.
std::string driveMappingExample(char letter);

// How to start the usage screen with QUORVANE naming the data directory.
std::string_view configSearchExample();

// The rest of the hint line after "ran a program that is not installed ": that exit status
// and what to install.
std::string_view notInstalledAdvice();
