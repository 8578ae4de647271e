// Built into the plugin tests only with ZOLTA_SANITIZE. GCC 12's runtime
// takes some dynamic TLS blocks of a dlopen()ed library (the plugin's) for
// an old glibc layout and reads the words before them as a range; the leak
// checker then crashes at exit at random. Not intercepting __tls_get_addr
// leaves dynamic TLS unscanned, and the plugin's holds no heap pointers.

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
