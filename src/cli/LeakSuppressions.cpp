// Built into zolta-cli only with ZOLTA_SANITIZE. Fontconfig keeps its font
// cache for the life of the process and frees it only when asked to shut
// down, which Pango (behind the picture's text) never does; LeakSanitizer
// would report that cache at every exit of a run that drew text. Leaks of
// our own code are still reported.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Without the list of suppressions used at exit, which would otherwise be
// printed on stderr after every such run.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
