#include "platform/process_environment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/wide_text_windows.h"

namespace carrelo {

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = windows::wideFromUtf8(name);
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (!value) return std::nullopt;
    return windows::utf8FromWide(value);
}

// Windows keeps no core file; a crash dump is written only where an
// administrator configured Windows Error Reporting to keep them.
void forbidCoreDumps() noexcept {}

}  // namespace carrelo
