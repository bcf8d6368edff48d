/*
 * Holds a pointer to the installed reporter without owning it; null selects the default.
 */
#include "platform/report.h"

Reporter& DefaultReporter();  // per platform

namespace {
Reporter* g_installed = nullptr;
}

Reporter& CurrentReporter() { return g_installed ? *g_installed : DefaultReporter(); }

void SetReporter(Reporter* reporter) { g_installed = reporter; }
