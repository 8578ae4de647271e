#pragma once
// The check front ends make on an input file before a command reads it, so
// that a missing file, a folder or a file of the wrong kind is named with
// its reason ("no such file", "is a folder", "not a sound file") rather
// than by a reader's failure.

#include <string>

enum class ZTInputKind { kSound, kAnalysis };

// Why path cannot be read as kind, or empty when it can be tried. A sound
// file given as an analysis file gives "is a sound file, not an analysis
// file"; front ends add how to analyse it with them.
std::string InputFileProblem(const std::string& path, ZTInputKind kind);
