#pragma once
// What the core needs of the plugin's host program, given without touching
// that program: progress, alerts and log lines go nowhere (a plugin has no
// way to show them and must not write to the host's terminal or log), the
// preferences are the defaults, kept in memory. The core keeps its state
// in globals, so one analysis runs at a time in the process.

#include <mutex>

// Installs the quiet host and the in-memory preferences, once per process.
// Call with AnalysisMutex() held.
void PrepareCoreForPlugin();

// Held around everything that runs the core.
std::mutex& AnalysisMutex();
