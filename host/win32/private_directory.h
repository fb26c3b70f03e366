// The run's private directories on Windows: made under a random name with a protected
// DACL that grants the current user alone full control (inherited by everything made
// inside), and removed with all they hold, reparse points removed and never followed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The current user's SID, from the process token; empty when it cannot be read.
std::vector<std::uint8_t> currentUserSid();

// The security descriptor a private directory is made with: a protected DACL (held in
// *aclStorage) with one entry, full control for the current user, inherited by all inside.
// The Win32 error (0 on success).
unsigned long describeOwnerOnly(std::vector<std::uint8_t>* aclStorage,
                                SECURITY_DESCRIPTOR* descriptor);

// The Win32 error of the make (0 on success); *name is the new directory's name.
unsigned long makePrivateDirectory(const std::string& hostParent, std::string* name);

// Removes everything inside the directory, and the directory too unless keepTop; the
// first Win32 error met (0 when all went).
unsigned long removeHostTree(const std::string& hostDir, bool keepTop);
