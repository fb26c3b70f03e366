// Removing a private directory with everything in it from inside a signal handler: only
// calls that are safe there, over fixed buffers, no allocation, links removed and never
// followed. It is not reentrant; the handler that uses it blocks every signal that could
// run it a second time.
#pragma once

// Removes the tree at hostPath when it is one of the run's private directories: a
// directory (not a link to one) of this user whose name is MLD and six more characters.
// Anything else is left alone. Returns whether the directory is gone.
//
// At most kSignalSafeRemovalDepth directories (the top one and those below it) are open at
// once. A directory nested deeper than that is moved up into the top directory, whose next
// pass takes it from there, so a tree of any depth goes.
bool removePrivateDirectoryTree(const char* hostPath);

inline constexpr int kSignalSafeRemovalDepth = 16;
