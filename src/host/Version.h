#pragma once
// The program's version, as set once in the top-level CMakeLists.txt. Kept
// behind a function so that a new version recompiles one file, not the
// whole tree.

// e.g. "0.7.4"
const char* ZoltaVersion();
