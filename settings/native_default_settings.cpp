// Natively there is no registry: settings live in memory for the run.
#include "settings/settings.h"

SettingsBackend& DefaultSettings() {
    static MemorySettings settings;
    return settings;
}
