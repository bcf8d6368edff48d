// The drive list and drive types of Windows.
#include <windows.h>

#include "book/book.h"
#include "platform/win/cp932.h"

namespace {
class WindowsDrives : public DriveProvider {
public:
    uint32_t LogicalDrives() override { return ::GetLogicalDrives(); }
    int DriveType(const std::string& path) override { return int(::GetDriveTypeW(Cp932ToWide(path).c_str())); }
};
}  // namespace

DriveProvider& NativeDriveProvider() {
    static WindowsDrives provider;
    return provider;
}
