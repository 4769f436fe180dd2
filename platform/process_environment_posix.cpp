#include "platform/process_environment.h"

#include <sys/resource.h>

#include <cstdlib>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace carrelo {

std::optional<std::string> environmentVariable(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
}

void forbidCoreDumps() noexcept {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
#ifdef __linux__
    // A core_pattern that pipes to a program ignores the limit; not dumpable
    // it does not.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace carrelo
