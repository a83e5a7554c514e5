// Linked into every fuzz target: the leaks of system libraries that keep
// process-long caches of their own (the font library Qt reaches, the
// off-screen renderer, the older workbook library) are suppressed inside
// the target itself, so that a run started by hand, without the
// suppressions file in the environment, reports only the program's leaks
// and never writes an input as a crash for them. The list is the project's
// suppressions file, built in.
#include "FuzzLeakSuppressions.h"

extern "C" const char* __lsan_default_suppressions() { return kFuzzLeakSuppressions; }
