// For the sanitizer build of the figure test programs: the rasteriser's fontconfig configuration is made once and
// kept until the process ends on purpose, so LeakSanitizer is told to pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
