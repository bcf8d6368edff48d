// Natively there are no drive letters: books come from configured directories,
// which lie on an ordinary (fixed) disk.
#include "book/book.h"

namespace {
class NoDrives : public DriveProvider {
public:
    uint32_t LogicalDrives() override { return 0; }
    int DriveType(const std::string&) override { return kDriveFixed; }
};
}  // namespace

DriveProvider& NativeDriveProvider() {
    static NoDrives provider;
    return provider;
}
