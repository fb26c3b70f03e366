// The DOS command tail in the words of a POSIX shell: "/c" becomes "-c" and a closing
// "> nul" becomes " > /dev/null"; and the quoting that keeps a host path one word of a
// shell command whatever characters it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The shell's arguments for a DOS tail such as " /c unzip X.ZIP> nul".
std::vector<std::string> shellArgumentsForTail(std::string_view tail);

// The text in single quotes, each quote inside as '\''.
std::string shellQuoted(std::string_view text);
